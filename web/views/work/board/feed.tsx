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

/** A part of the line without the full stop it may end with: the line has one, at its end. */
function clause(text: string | undefined | null): string {
  return (text ?? '').replace(/[\s.]+$/, '').trim();
}

/** Sentence openers that read in lower case after "because"; a name or an acronym keeps its capital. */
const LOWER_AFTER_BECAUSE = /^(The|A|An|It|Its|This|That|These|Those|There|They|We|Our|No|Nothing|Some|All)\b/;

/** The reason, unless it only repeats what was done ("superseded, because superseded"). */
function reasonOf(entry: TimelineEntry, verb: string): string {
  const why = clause(entry.why);
  const said = why.toLowerCase();
  if (said === verb.toLowerCase() || said === entry.event.toLowerCase()) return '';
  return why.replace(LOWER_AFTER_BECAUSE, (word) => word.toLowerCase());
}

/** One timeline line, as one sentence: who did what to what, how and why; and when. */
export function FeedLine({ e }: { e: TimelineEntry }) {
  const who = agentIdentity(e.agent);
  const verb = verbOf(e);
  const what = clause(feedText(e));
  const how = clause(e.how);
  const why = reasonOf(e, verb);
  const stop = /[?!]$/.test(why || how || what) ? '' : '.';
  return (
    <li>
      <span className="av" style={{ background: who.color }} aria-hidden="true">
        {who.initials}
      </span>
      <div>
        <div className="line">
          <b>{who.label}</b> {verb}
          {what && (
            <>
              {' '}
              <b>{what}</b>
            </>
          )}
          {how && `: ${how}`}
          {why && <span className="why">, because {why}</span>}
          {stop}
        </div>
        <div className="meta">{relativeTime(e.ts)}</div>
      </div>
    </li>
  );
}
