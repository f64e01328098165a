import type { TimelineEntry } from '../../../engine/types';
import { relativeTime } from '../../../shell/kit/format';
import { agentIdentity } from '../../../shell/kit/identity';

/** The verb of each timeline event; an event not listed here shows as its own name. */
export const eventVerbs: Readonly<Record<string, string>> = {
  started: 'started',
  done: 'finished',
  blocked: 'blocked',
  decision: 'decided',
  superseded: 'superseded',
  checked: 'ticked',
  session_start: 'started a session in',
  session_end: 'ended a session in',
  edit: 'edited',
};

function verbOf(entry: TimelineEntry): string {
  return Object.hasOwn(eventVerbs, entry.event) ? (eventVerbs[entry.event] as string) : entry.event;
}

/**
 * The object of a timeline line: the entry's text without the "<agent> <verb> "
 * that the engine puts in front of it, or the text whole when it does not begin so.
 */
export function feedText(entry: TimelineEntry): string | undefined {
  const text = entry.text as string | undefined | null;
  if (text == null) return undefined;
  const prefix = `${entry.agent} ${verbOf(entry)} `;
  return text.startsWith(prefix) ? text.slice(prefix.length) : text;
}

/** One timeline line: who, what they did to what, how and why, and when. */
export function FeedLine({ e }: { e: TimelineEntry }) {
  const who = agentIdentity(e.agent);
  return (
    <li>
      <span className="av" style={{ background: who.color }} aria-hidden="true">
        {who.initials}
      </span>
      <div>
        <div className="line">
          <b>{who.label}</b> {verbOf(e)} <b>{feedText(e)}</b>
          {e.how ? `: ${e.how}` : null}
          {e.why ? <span className="why">, because {e.why}</span> : null}
        </div>
        <div className="meta">{relativeTime(e.ts)}</div>
      </div>
    </li>
  );
}
