import { useEffect, useLayoutEffect, useRef, useState } from 'react';
import { useNavigate } from 'react-router';
import { useApp } from '../../engine/app-state';
import { isApiError } from '../../engine/client';
import type { ConnectResult, Connection, NewProject } from '../../engine/types';
import { failureText } from '../../shell/kit/failure';
import { LAST_PROJECT_KEY } from '../../shell/kit/useCurrentProject';
import { ConnectStep } from './ConnectStep';
import { DoneStep } from './DoneStep';
import { formatElapsed, ONBOARD_SECONDS_KEY, onboardSeconds, remember } from './onboardingLogic';
import { ProjectStep, type ProjectDraft } from './ProjectStep';
import { StarfieldCanvas } from './StarfieldCanvas';
import { useClock } from './useClock';
import { WelcomeStep } from './WelcomeStep';

declare global {
  interface Window {
    /** How long the last first-run guide took, and the project it made. */
    __onboard?: { seconds: number; slug: string };
  }
}

const EXISTS_TEXT = 'A project with this name already exists. Pick another name.';

function projectBody(draft: ProjectDraft): NewProject {
  const body: NewProject = { title: draft.name.trim() };
  const goal = draft.goal.trim();
  const plan = draft.plan.trim();
  if (goal) body.goal = goal;
  if (plan) body.plan = plan;
  return body;
}

/** The first-run guide: storage, a first project, a first AI client. */
export function Onboarding() {
  const { api, adapter, settings, projects, refreshProjects, toast } = useApp();
  const navigate = useNavigate();
  const [step, setStep] = useState(0);
  const [start, setStart] = useState<number | null>(null);
  const [end, setEnd] = useState<number | null>(null);
  const clock = useClock(start !== null && end === null);
  // Each step opens at its top, also in a window too short for it, where the
  // focus of its first control would otherwise scroll the heading away.
  const stepSide = useRef<HTMLElement>(null);
  useLayoutEffect(() => {
    if (stepSide.current) stepSide.current.scrollTop = 0;
  }, [step]);
  const [draft, setDraft] = useState<ProjectDraft>({ name: '', goal: '', plan: '' });
  const [error, setError] = useState('');
  const [busy, setBusy] = useState(false);
  const [slug, setSlug] = useState('');
  const [result, setResult] = useState<ConnectResult | null>(null);
  const [claude, setClaude] = useState<Connection | null>(null);

  useEffect(() => {
    let live = true;
    api.connections().then(
      (list) => live && setClaude(list.find((entry) => entry.client === 'claude_code') ?? null),
      () => live && setClaude(null),
    );
    return () => {
      live = false;
    };
  }, [api]);

  function startOnboarding() {
    setStart(Date.now());
    setStep(1);
  }

  async function submitProject() {
    if (!draft.name.trim()) {
      setError('Give the project a name.');
      return;
    }
    setBusy(true);
    setError('');
    try {
      const created = await api.createProject(projectBody(draft));
      setSlug(created.slug);
      remember(LAST_PROJECT_KEY, created.slug);
      await refreshProjects();
      setStep(2);
    } catch (failure) {
      setError(isApiError(failure) && failure.code === 'exists' ? EXISTS_TEXT : failureText(failure));
    } finally {
      setBusy(false);
    }
  }

  function finishOnboarding() {
    const finished = Date.now();
    const seconds = onboardSeconds(start, finished);
    remember(ONBOARD_SECONDS_KEY, String(seconds));
    window.__onboard = { seconds, slug };
    setEnd(finished);
    setStep(3);
  }

  async function connectClaudeCode() {
    setBusy(true);
    setError('');
    try {
      setResult(await api.connect('claude_code', { hooks: true, access: 'write' }));
      finishOnboarding();
    } catch (failure) {
      setError(failureText(failure));
    } finally {
      setBusy(false);
    }
  }

  function copyPrompt(text: string) {
    adapter.copy(text).then(
      () => toast('Copied.', 'ok'),
      (failure: unknown) => toast(failureText(failure), 'bad'),
    );
  }

  const elapsed = formatElapsed(start === null ? 0 : (end ?? clock) - start);
  const shown = Math.min(step + 1, 4);

  return (
    <div className="onboard">
      <div className="onboard-art">
        <StarfieldCanvas still={settings.reducedMotion} />
        <div className="tagline">
          <h2>
            The project logbook <b>every AI</b> reads first.
          </h2>
          <p>
            One shared memory and task list per project. Claude Code, Codex, Gemini CLI and VS Code pick up exactly
            where the last one stopped, and spend a fraction of the tokens doing it.
          </p>
        </div>
      </div>
      <section className="onboard-step" aria-live="polite" ref={stepSide}>
        <div className="row onboard-progress">
          <div className="steps-dots" role="img" aria-label={`Step ${shown} of 4`}>
            {[0, 1, 2, 3].map((dot) => (
              <span key={dot} className={dot <= step ? 'on' : undefined} />
            ))}
          </div>
          <span className="spacer" />
          {start !== null && (
            <span className="timer" aria-label={`Time so far ${elapsed}`}>
              {elapsed}
            </span>
          )}
        </div>
        {step === 0 && (
          <WelcomeStep
            hasProjects={projects.length > 0}
            onStart={startOnboarding}
            onBack={() => navigate('/cluster')}
          />
        )}
        {step === 1 && (
          <ProjectStep
            draft={draft}
            onDraft={(patch) => setDraft((previous) => ({ ...previous, ...patch }))}
            error={error}
            busy={busy}
            onSubmit={submitProject}
            onBack={() => {
              setError('');
              setStep(0);
            }}
          />
        )}
        {step === 2 && (
          <ConnectStep claude={claude} error={error} busy={busy} onConnect={connectClaudeCode} onSkip={finishOnboarding} />
        )}
        {step === 3 && (
          <DoneStep
            name={draft.name}
            slug={slug}
            elapsed={elapsed}
            result={result}
            onCopy={copyPrompt}
            onOpen={() => navigate(`/cluster/${slug}`)}
          />
        )}
      </section>
    </div>
  );
}
