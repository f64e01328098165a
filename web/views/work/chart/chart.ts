// The geometry of the bar chart and its day list, kept apart from React so
// the numbers can be checked on their own.

/** One bar of a `BarChart`. */
export interface ChartBar {
  /** Unique within the chart. */
  key: string;
  /** The axis text. */
  label: string;
  /** 0 or more. */
  value: number;
  /** [name, text] pairs for the tooltip and the extra table columns. */
  detail: [string, string][];
}

const DAY_MS = 86_400_000;

/** The UTC dates (YYYY-MM-DD) of the last n days, oldest first, today (UTC) last. */
export function lastDays(n: number, now: Date = new Date()): string[] {
  const days: string[] = [];
  for (let r = n - 1; r >= 0; r--) days.push(new Date(now.getTime() - r * DAY_MS).toISOString().slice(0, 10));
  return days;
}

/** The first of 1, 2, 2.5, 5 and 10 times the power of ten below m that is at least m. */
export function niceMax(m: number): number {
  const t = 10 ** Math.floor(Math.log10(m));
  return [1, 2, 2.5, 5, 10].map((f) => f * t).find((candidate) => candidate >= m) ?? 10 * t;
}

function shortened(x: number, unit: number, suffix: string): string {
  return `${(x / unit).toFixed(1).replace(/\.0$/, '')}${suffix}`;
}

/** 2000 is 2k, 1500 is 1.5k, 2,500,000 is 2.5M; smaller values are whole numbers. */
export function axisLabel(x: number): string {
  if (x >= 1_000_000) return shortened(x, 1_000_000, 'M');
  if (x >= 1000) return shortened(x, 1000, 'k');
  return String(Math.round(x));
}

/**
 * A grid line's label: as `axisLabel`, except that a line between whole
 * numbers keeps its one decimal, so the middle line under a top of 1 reads
 * 0.5 and never repeats the top's 1.
 */
export function gridLabel(x: number): string {
  if (x >= 1000 || Number.isInteger(x)) return axisLabel(x);
  return x.toFixed(1).replace(/\.0$/, '');
}

export const PLOT_LEFT = 44;
export const PLOT_TOP = 6;
export const PLOT_BOTTOM = 22;
const LABEL_GAP = 46;

export interface BarShape {
  /** Left edge of the bar's slot (the hover area). */
  slotX: number;
  x: number;
  y: number;
  width: number;
  height: number;
  /** The outline with rounded top corners, or null for a bar of height 0. */
  path: string | null;
  /** Whether the bar carries an axis label. */
  labelled: boolean;
}

export interface ChartGeometry {
  plotHeight: number;
  /** The largest value, at least 1. */
  max: number;
  top: number;
  slot: number;
  base: number;
  grid: { y: number; label: string }[];
  bars: BarShape[];
}

function barPath(x: number, y: number, width: number, base: number, r: number): string {
  return [
    `M${x},${base}`,
    `L${x},${y + r}`,
    `Q${x},${y} ${x + r},${y}`,
    `L${x + width - r},${y}`,
    `Q${x + width},${y} ${x + width},${y + r}`,
    `L${x + width},${base}`,
    'Z',
  ].join(' ');
}

/** Where every part of a chart of the given width and height goes. */
export function chartGeometry(values: readonly number[], width: number, height: number): ChartGeometry {
  const plotHeight = height - PLOT_BOTTOM - PLOT_TOP;
  const max = Math.max(1, ...values);
  const top = niceMax(max);
  const n = values.length;
  const slot = (width - PLOT_LEFT) / Math.max(1, n);
  const barWidth = Math.max(4, Math.min(28, slot - 2));
  const base = PLOT_TOP + plotHeight;
  const step = Math.max(1, Math.ceil((n * LABEL_GAP) / (width - PLOT_LEFT)));
  const grid = [0, 0.5, 1].map((f) => ({ y: PLOT_TOP + plotHeight * (1 - f), label: gridLabel(top * f) }));
  const bars = values.map((value, i) => {
    const h = value > 0 ? Math.max(2, (value / top) * plotHeight) : 0;
    const x = PLOT_LEFT + i * slot + (slot - barWidth) / 2;
    const y = base - h;
    const r = Math.min(4, barWidth / 2, h);
    return {
      slotX: PLOT_LEFT + i * slot,
      x,
      y,
      width: barWidth,
      height: h,
      path: h > 0 ? barPath(x, y, barWidth, base, r) : null,
      labelled: i % step === 0,
    };
  });
  return { plotHeight, max, top, slot, base, grid, bars };
}
