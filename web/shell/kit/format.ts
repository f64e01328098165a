// Number and date formatting shared by the views. Numbers use the en-US
// grouping, dates the en-GB forms.

const grouping = new Intl.NumberFormat('en-US', { maximumFractionDigits: 0 });

/** The number rounded to an integer (none as 0) with a comma every three digits. */
export function formatNumber(value: number | null | undefined): string {
  const n = typeof value === 'number' && Number.isFinite(value) ? Math.round(value) : 0;
  // Rounding a small negative number gives -0, which is written "-0".
  return grouping.format(n === 0 ? 0 : n);
}

const DATE_ONLY = /^\d{4}-\d{2}-\d{2}$/;
const HAS_ZONE = /(?:Z|[+-]\d{2}:?\d{2})$/i;
const EPOCH = 0;

/**
 * A date-time from an engine date text. A date alone means 12:00 UTC of that
 * day; a text without a zone is read as UTC; none, empty or unreadable text
 * gives the start of 1970.
 */
export function parseDate(text: string | null | undefined): Date {
  if (!text) return new Date(EPOCH);
  const value = text.trim();
  if (value === '') return new Date(EPOCH);
  let iso = value;
  if (DATE_ONLY.test(value)) iso = `${value}T12:00:00Z`;
  else if (!HAS_ZONE.test(value)) iso = `${value}Z`;
  const time = Date.parse(iso);
  return new Date(Number.isNaN(time) ? EPOCH : time);
}

const DAY_MS = 86_400_000;
const longDate = new Intl.DateTimeFormat('en-GB', { day: 'numeric', month: 'short', year: 'numeric' });

function localDateKey(date: Date): string {
  return `${date.getFullYear()}-${date.getMonth()}-${date.getDate()}`;
}

function localNoon(year: number, monthIndex: number, day: number): number {
  return new Date(year, monthIndex, day, 12, 0, 0, 0).getTime();
}

/** A short text for how long ago the value was, from "just now" to a date. */
export function relativeTime(value: string | Date, now: Date = new Date()): string {
  if (typeof value === 'string' && DATE_ONLY.test(value.trim())) {
    const [y, m, d] = value.trim().split('-').map(Number) as [number, number, number];
    const day = new Date(y, m - 1, d);
    if (localDateKey(day) === localDateKey(now)) return 'today';
    if (localDateKey(day) === localDateKey(new Date(now.getTime() - DAY_MS))) return 'yesterday';
    const n = Math.max(
      2,
      Math.round((localNoon(now.getFullYear(), now.getMonth(), now.getDate()) - localNoon(y, m - 1, d)) / DAY_MS),
    );
    if (n < 30) return `${n} d ago`;
  }
  const date = typeof value === 'string' ? parseDate(value) : value;
  const s = Math.max(0, Math.round((now.getTime() - date.getTime()) / 1000));
  if (s < 45) return 'just now';
  const m = Math.round(s / 60);
  if (m < 60) return `${m} min ago`;
  const h = Math.round(m / 60);
  if (h < 24) return `${h} h ago`;
  const d = Math.round(h / 24);
  if (d < 30) return `${d} d ago`;
  return dayMonthYear(date);
}

/** "3 Sep 2026": the en-GB day, three-letter month and year (some ICU builds say "Sept"). */
function dayMonthYear(date: Date): string {
  return longDate
    .formatToParts(date)
    .map((part) => (part.type === 'month' ? part.value.slice(0, 3) : part.value))
    .join('');
}

/** Days from the date text to now, fractional, never below 0. */
export function daysSince(text: string | null | undefined, now: Date = new Date()): number {
  return Math.max(0, (now.getTime() - parseDate(text).getTime()) / DAY_MS);
}

/** The first sentence of the text's first line, or the whole text when there is none. */
export function firstSentence(text: string): string {
  const trimmed = text.trim();
  const firstLine = trimmed.split('\n')[0] ?? '';
  const match = /^.*?[.!?](?=\s|$)/.exec(firstLine);
  return match ? match[0] : text;
}
