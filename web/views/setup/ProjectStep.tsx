import type { FormEvent } from 'react';
import { IconArrowRight } from '../../shell/kit/icons';
import { planPlaceholder } from './onboardingLogic';
import { AlertLine } from './AlertLine';
import { useFocusOnMount } from './useFocusOnMount';

export interface ProjectDraft {
  name: string;
  goal: string;
  plan: string;
}

export interface ProjectStepProps {
  draft: ProjectDraft;
  onDraft: (patch: Partial<ProjectDraft>) => void;
  error: string;
  busy: boolean;
  onSubmit: () => void;
  onBack: () => void;
}

export function ProjectStep({ draft, onDraft, error, busy, onSubmit, onBack }: ProjectStepProps) {
  const first = useFocusOnMount<HTMLInputElement>();
  function submit(event: FormEvent) {
    event.preventDefault();
    onSubmit();
  }

  return (
    <form className="stack onboard-form" onSubmit={submit} noValidate>
      <div className="step-n">Step 1 of 2</div>
      <h1>Name your project</h1>
      <label>
        <span className="lbl">Project name</span>
        <input
          ref={first}
          required
          maxLength={80}
          placeholder="Board pack for March"
          value={draft.name}
          onChange={(event) => onDraft({ name: event.target.value })}
        />
      </label>
      <label>
        <span className="lbl">
          What should it achieve? <span className="muted">(optional, one sentence)</span>
        </span>
        <input
          maxLength={300}
          placeholder="A ten page board pack the directors can read in twenty minutes."
          value={draft.goal}
          onChange={(event) => onDraft({ goal: event.target.value })}
        />
      </label>
      <label>
        <span className="lbl">
          First steps <span className="muted">(optional: a heading per phase, a line per step)</span>
        </span>
        <textarea
          className="code"
          rows={7}
          placeholder={planPlaceholder}
          value={draft.plan}
          onChange={(event) => onDraft({ plan: event.target.value })}
        />
      </label>
      <AlertLine text={error} />
      <div className="row wrap">
        <button type="submit" className="btn primary lg" disabled={busy}>
          {busy ? 'Creating…' : 'Create project'} <IconArrowRight size={16} />
        </button>
        <button type="button" className="btn ghost lg" disabled={busy} onClick={onBack}>
          Back
        </button>
      </div>
    </form>
  );
}
