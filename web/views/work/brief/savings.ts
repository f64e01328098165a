import type { TokenStats } from '../../../engine/types';
import { formatNumber } from '../../../shell/kit/format';
import type { ChartBar } from '../chart/chart';
import { dayLabel } from '../chart/dayLabel';

const ZERO = { calls: 0, tokens_used: 0, tokens_full_read: 0, tokens_saved: 0 };

/** A day's figures; a day the statistics do not list counts as all zeros. */
export function day(stats: TokenStats | null, date: string) {
  return stats?.by_day?.[date] ?? ZERO;
}

/** One bar per day: the tokens saved, with the briefs, tokens sent and full-read tokens as detail. */
export function dayBars(stats: TokenStats | null, days: readonly string[]): ChartBar[] {
  return days.map((date) => {
    const d = day(stats, date);
    return {
      key: date,
      label: dayLabel(date),
      value: d.tokens_saved,
      detail: [
        ['Briefs', formatNumber(d.calls)],
        ['Sent', formatNumber(d.tokens_used)],
        ['Full read', formatNumber(d.tokens_full_read)],
      ],
    };
  });
}

export interface WeekSavings {
  used: number;
  full: number;
  /** (full - used) / full × 100, 0 when full is 0. */
  pct: number;
}

/** What the briefs of the given days cost against full reads. */
export function weekSavings(stats: TokenStats | null, days: readonly string[]): WeekSavings {
  let used = 0;
  let full = 0;
  for (const date of days) {
    const d = stats?.by_day?.[date];
    if (!d) continue;
    used += d.tokens_used;
    full += d.tokens_full_read;
  }
  return { used, full, pct: full === 0 ? 0 : ((full - used) / full) * 100 };
}
