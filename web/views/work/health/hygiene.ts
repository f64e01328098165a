// What the health page derives from a project's hygiene report and the
// engine's machine checks.
import type { CheckResult, HygieneReport, TaskFinish } from '../../../engine/types';

export interface HygieneLists {
  stale: NonNullable<HygieneReport['stale']>;
  contradictions: NonNullable<HygieneReport['contradictions']>;
  oversize: NonNullable<HygieneReport['oversize']>;
  superseded: string[];
  invalid: NonNullable<HygieneReport['invalid']>;
  /** Only entries with both an id and a plan item. */
  blockedButDone: NonNullable<HygieneReport['blocked_but_done']>;
  /** The contradictions that are not open plus the superseded ids. */
  safeFixes: number;
  /** All six lists together; 0 means all clear. */
  total: number;
}

function list<T>(value: T[] | undefined | null): T[] {
  return Array.isArray(value) ? value : [];
}

export function hygieneLists(report: HygieneReport): HygieneLists {
  const stale = list(report.stale);
  const contradictions = list(report.contradictions);
  const oversize = list(report.oversize);
  const superseded = list(report.superseded_not_archived);
  const invalid = list(report.invalid);
  const blockedButDone = list(report.blocked_but_done).filter((entry) => entry.id && entry.plan_item);
  return {
    stale,
    contradictions,
    oversize,
    superseded,
    invalid,
    blockedButDone,
    safeFixes: contradictions.filter((pair) => !pair.open).length + superseded.length,
    total:
      stale.length + contradictions.length + oversize.length + superseded.length + invalid.length + blockedButDone.length,
  };
}

/** What a finished blocked-but-done task records about itself. */
export function finishFromHealth(planItem: string): TaskFinish {
  return {
    how_built: `Finished from the Health screen: the plan item "${planItem}" was already ticked in PLAN.md.`,
    why: 'The blocker had cleared and the work was done, but the task was never finished, so every brief kept reporting it as blocked.',
  };
}

interface LabelRule {
  matches: (name: string) => boolean;
  label: string;
  /** Whether the words after the first one follow the label. */
  suffix: boolean;
}

/** The names of the machine checks; the first rule that matches wins. */
export const checkLabels: readonly LabelRule[] = [
  { matches: (n) => n.startsWith('root'), label: 'Project folder', suffix: true },
  { matches: (n) => n.startsWith('node'), label: 'Node.js', suffix: true },
  { matches: (n) => n === 'git', label: 'Git', suffix: true },
  { matches: (n) => n.startsWith('long paths'), label: 'Windows long paths', suffix: false },
  { matches: (n) => n.startsWith('index '), label: 'Search index', suffix: true },
  { matches: (n) => n.startsWith('git '), label: 'History', suffix: true },
  { matches: (n) => n.startsWith('client '), label: 'AI connection', suffix: true },
  { matches: (n) => n === 'config', label: 'Settings file', suffix: true },
  { matches: (n) => n === 'projects folder', label: 'Projects folder', suffix: false },
];

/** "client claude_code" reads "AI connection · claude code"; an unknown name shows unchanged. */
export function checkLabel(name: string): string {
  const rule = checkLabels.find((row) => row.matches(name));
  if (!rule) return name;
  const blank = name.indexOf(' ');
  if (!rule.suffix || blank < 0) return rule.label;
  return `${rule.label} · ${name.slice(blank + 1).replace(/_/g, ' ')}`;
}

/** Failing checks first, otherwise in the engine's order. */
export function failingFirst(checks: readonly CheckResult[]): CheckResult[] {
  return [...checks.filter((check) => !check.ok), ...checks.filter((check) => check.ok)];
}

/** The toast after a machine fix. */
export function fixedText(fixed: readonly string[]): string {
  const n = fixed.length;
  return n === 0 ? 'Nothing needed fixing.' : `Fixed ${n} thing${n > 1 ? 's' : ''}.`;
}
