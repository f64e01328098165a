const dayMonth = new Intl.DateTimeFormat('en-GB', { day: 'numeric', month: 'short' });

/** "3 Mar": a YYYY-MM-DD date, taken at 12:00 UTC, in the local time zone (some ICU builds say "Sept"). */
export function dayLabel(date: string): string {
  return dayMonth
    .formatToParts(new Date(`${date}T12:00:00Z`))
    .map((part) => (part.type === 'month' ? part.value.slice(0, 3) : part.value))
    .join('');
}
