import { Link } from 'react-router';
import { CheckRow } from './CheckRow';
import type { HygieneLists } from './hygiene';

const grouping = new Intl.NumberFormat('en-US');

export interface FindingRowsProps {
  slug: string;
  lists: HygieneLists;
  busy: string | null;
  onFinish: (id: string, planItem: string) => void;
  onArchive: (id: string) => void;
}

function fileLink(slug: string, id: string): string {
  return `/file/${slug}/${encodeURIComponent(id)}`;
}

/** One row per finding, group after group, each with the action that resolves it. */
export function FindingRows({ slug, lists, busy, onFinish, onArchive }: FindingRowsProps) {
  return (
    <ul className="list">
      {lists.contradictions.map((pair, i) => (
        <CheckRow
          key={`c${i}`}
          tone="bad"
          what={`Possible conflict: ${pair.a} and ${pair.b}`}
          detail={`Both are accepted decisions tagged #${pair.tag}. Quillanthorpe never picks one for you; ${
            pair.open ? 'the conflict note is open.' : 'fixing opens a note where you decide.'
          }`}
        >
          {pair.open && pair.note && (
            <Link className="btn ghost sm" to={fileLink(slug, pair.note)}>
              Decide
            </Link>
          )}
        </CheckRow>
      ))}
      {lists.blockedButDone.map((task, i) => (
        <CheckRow
          key={`b${i}`}
          tone="warn"
          what={`Blocked, but done in the plan: ${task.id}`}
          detail={`PLAN.md already ticks "${task.plan_item}", so every brief still reports a blocker that has cleared. Finish the task if the work is done; otherwise untick the item.`}
        >
          <Link className="btn ghost sm" to={fileLink(slug, task.id)}>
            Review
          </Link>
          <button
            type="button"
            className="btn primary sm"
            aria-label={`Finish ${task.id}`}
            disabled={busy === task.id}
            onClick={() => onFinish(task.id, task.plan_item)}
          >
            {busy === task.id ? 'Finishing…' : 'Finish task'}
          </button>
        </CheckRow>
      ))}
      {lists.superseded.map((id, i) => (
        <CheckRow
          key={`s${i}`}
          tone="warn"
          what={`Replaced decision still current: ${id}`}
          detail="A newer decision supersedes it. Archiving keeps it in history but stops AIs reading it as current."
        >
          <button type="button" className="btn ghost sm" disabled={busy === id} onClick={() => onArchive(id)}>
            Archive
          </button>
        </CheckRow>
      ))}
      {lists.stale.map((file, i) => (
        <CheckRow key={`o${i}`} tone="warn" what={`Out of date: ${file.id}`} detail={file.reason || 'Not updated for a while.'}>
          <Link className="btn ghost sm" to={fileLink(slug, file.id)}>
            Review
          </Link>
        </CheckRow>
      ))}
      {lists.oversize.map((file, i) => (
        <CheckRow
          key={`l${i}`}
          tone={file.severity === 'error' ? 'bad' : 'warn'}
          what={`Too long: ${file.id}`}
          detail={`About ${grouping.format(file.tokens || 0)} tokens. Split it into a few linked files so an AI reads only what it needs.`}
        >
          <Link className="btn ghost sm" to={fileLink(slug, file.id)}>
            Open
          </Link>
        </CheckRow>
      ))}
      {lists.invalid.map((problem, i) => (
        <CheckRow
          key={`f${i}`}
          tone="bad"
          what={`Format problem: ${problem.file || problem.path || problem.id || 'a file'}`}
          detail={problem.message || problem.rule || ''}
        />
      ))}
    </ul>
  );
}
