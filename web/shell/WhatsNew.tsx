import { useEffect, useRef, useState } from 'react';
import { Link } from 'react-router';
import { useApp } from '../engine/app-state';
import { changeVerbs, summarizeChanges, type ChangeSummary } from './changes';
import { parseDate, relativeTime } from './kit/format';
import { agentIdentity } from './kit/identity';
import { Modal } from './kit/Modal';
import { useVisit } from './visit';

const LAST_LAUNCH_KEY = 'quillanthorpe.lastLaunch';
const WHATS_NEW_KEY = 'quillanthorpe.whatsNew';
const SHOWN = 6;
const visitFormat = new Intl.DateTimeFormat('en-GB', {
  weekday: 'short',
  day: 'numeric',
  month: 'short',
  hour: '2-digit',
  minute: '2-digit',
});

interface Report {
  since: string;
  summaries: ChangeSummary[];
}

/** Once per stay in the app, when the layout first shows: what the AIs did since the previous visit. */
export function WhatsNew() {
  const { api, projects } = useApp();
  const [report, setReport] = useState<Report | null>(null);
  const [enabled, setEnabled] = useState(() => localStorage.getItem(WHATS_NEW_KEY) !== 'off');
  const mounted = useRef(false);
  const visit = useVisit();

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  // Once per stay: coming back to the layout from the onboarding ("New project") is no new visit.
  useEffect(() => {
    if (visit.whatsNewRan) return;
    visit.whatsNewRan = true;
    const previous = localStorage.getItem(LAST_LAUNCH_KEY);
    localStorage.setItem(LAST_LAUNCH_KEY, new Date().toISOString());
    if (!previous || localStorage.getItem(WHATS_NEW_KEY) === 'off') return;
    api.changes(previous).then(
      (changes) => {
        const summaries = summarizeChanges(changes);
        if (summaries.length > 0 && mounted.current) setReport({ since: previous, summaries });
      },
      () => undefined,
    );
  }, [api, visit]);

  if (!report) return null;
  const close = () => setReport(null);
  const titleOf = (slug: string) => projects.find((p) => p.slug === slug)?.title ?? slug;
  const more = report.summaries.length - SHOWN;

  function toggle(on: boolean) {
    localStorage.setItem(WHATS_NEW_KEY, on ? 'on' : 'off');
    setEnabled(on);
  }

  return (
    <Modal title="What changed since you were last here" width={680} onClose={close}>
      <p className="sheet-head small muted">
        Since {visitFormat.format(parseDate(report.since))} ({relativeTime(report.since)}).
      </p>
      <div className="whats-new">
        {report.summaries.slice(0, SHOWN).map((summary) => (
          <section key={summary.project} aria-label={titleOf(summary.project)}>
            <div className="row">
              <Link to={`/board/${encodeURIComponent(summary.project)}`} onClick={close}>
                <b>{titleOf(summary.project)}</b>
              </Link>
              <span className="spacer" />
              <span className="small muted">
                {summary.updates} updates · {summary.finished} finished · {summary.decided} decided
                {summary.blocked !== 0 && ` · ${summary.blocked} blocked`}
              </span>
            </div>
            <ul>
              {summary.lines.length === 0 ? (
                <li className="small muted">
                  Edits only, by {[...new Set(summary.who.map((id) => agentIdentity(id).label))].join(', ')}.
                </li>
              ) : (
                summary.lines.map((entry, index) => {
                  const agent = agentIdentity(entry.agent);
                  return (
                    <li key={index} className="small">
                      <span className="agent-dot" style={{ background: agent.color }} />
                      <b>{agent.label}</b> {changeVerbs[entry.event]}: {entry.text}
                    </li>
                  );
                })
              )}
            </ul>
          </section>
        ))}
        {more > 0 && <p className="small muted">And {more} more projects.</p>}
      </div>
      <div className="row card-pad whats-new-foot">
        <label className="row small">
          <input type="checkbox" checked={enabled} onChange={(event) => toggle(event.target.checked)} />
          Show this when the app opens
        </label>
        <span className="spacer" />
        <Link to="/activity" className="btn ghost sm" onClick={close}>
          All activity
        </Link>
        <button type="button" className="btn primary sm" onClick={close}>
          Got it
        </button>
      </div>
    </Modal>
  );
}
