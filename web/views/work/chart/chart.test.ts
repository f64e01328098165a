import { describe, expect, it } from 'vitest';
import { axisLabel, chartGeometry, gridLabel, lastDays, niceMax } from './chart';

describe('lastDays', () => {
  it('ends with the UTC date even when local time is already the next day', () => {
    // 23:30 UTC is past midnight in every zone east of UTC.
    const days = lastDays(7, new Date('2026-03-03T23:30:00Z'));
    expect(days).toEqual([
      '2026-02-25',
      '2026-02-26',
      '2026-02-27',
      '2026-02-28',
      '2026-03-01',
      '2026-03-02',
      '2026-03-03',
    ]);
  });

  it('crosses a year end and gives nothing for 0 days', () => {
    expect(lastDays(2, new Date('2027-01-01T00:10:00Z'))).toEqual(['2026-12-31', '2027-01-01']);
    expect(lastDays(0)).toEqual([]);
  });
});

describe('niceMax and axisLabel', () => {
  it.each([
    [1, 1],
    [3, 5],
    [1200, 2000],
    [2100, 2500],
    [2600, 5000],
    [7000, 10000],
    [0.3, 0.5],
  ])('niceMax(%s) is %s', (m, top) => expect(niceMax(m)).toBeCloseTo(top));

  it.each([
    [2000, '2k'],
    [1500, '1.5k'],
    [1000, '1k'],
    [999.6, '1000'],
    [2_500_000, '2.5M'],
    [1_000_000, '1M'],
    [12.4, '12'],
    [0, '0'],
  ])('axisLabel(%s) is %s', (x, text) => expect(axisLabel(x)).toBe(text));

  // Small tops halve to a fraction; rounding it would label two lines alike.
  it.each([
    [[0, 0], ['0', '0.5', '1']],
    [[3], ['0', '2.5', '5']],
    [[21], ['0', '12.5', '25']],
    [[1200], ['0', '1k', '2k']],
  ])('the grid of the values %j reads %j', (values, labels) =>
    expect(chartGeometry(values, 600, 150).grid.map((line) => line.label)).toEqual(labels),
  );
  it('labels a grid line like the axis above 1000', () => expect(gridLabel(2500)).toBe('2.5k'));
});

describe('chartGeometry', () => {
  it('scales a largest value of 1200 to a top of 2000 with the grid 0, 1k and 2k', () => {
    const g = chartGeometry([1200, 600, 0], 600, 150);
    expect(g.plotHeight).toBe(122);
    expect(g.top).toBe(2000);
    expect(g.grid.map((line) => [line.y, line.label])).toEqual([
      [128, '0'],
      [67, '1k'],
      [6, '2k'],
    ]);
    expect(g.bars[0]?.height).toBeCloseTo(73.2);
    expect(g.bars[1]?.height).toBeCloseTo(36.6);
  });

  it('draws a tiny value 2 px high and no outline for 0, keeping its slot', () => {
    const g = chartGeometry([2000, 1, 0], 344, 150);
    expect(g.slot).toBe(100);
    expect(g.bars[1]?.height).toBe(2);
    expect(g.bars[1]?.path).toMatch(/^M/);
    expect(g.bars[2]).toMatchObject({ height: 0, path: null, slotX: 244 });
  });

  it('keeps bars between 4 and 28 px wide and centred in their slots', () => {
    const wide = chartGeometry([1, 1], 244, 150);
    expect(wide.bars[0]).toMatchObject({ width: 28, x: 44 + (100 - 28) / 2 });
    const narrow = chartGeometry(new Array(100).fill(1), 344, 150);
    expect(narrow.bars[0]?.width).toBe(4);
  });

  it('rounds the top corners by at most 4 px and at most the height', () => {
    const g = chartGeometry([2000, 1], 244, 150);
    expect(g.bars[0]?.path).toBe('M80,128 L80,10 Q80,6 84,6 L104,6 Q108,6 108,10 L108,128 Z');
    // A 2 px bar has corners of 2 px.
    expect(g.bars[1]?.path).toContain('Q180,126 182,126');
  });

  it.each([
    [30, 400, 4],
    [14, 600, 2],
    [7, 600, 1],
  ])('labels every step of %s bars at %s px (step %s)', (n, width, step) => {
    const labelled = chartGeometry(new Array(n).fill(1), width, 150)
      .bars.map((bar, i) => (bar.labelled ? i : -1))
      .filter((i) => i >= 0);
    expect(labelled).toEqual(Array.from({ length: Math.ceil(n / step) }, (_, k) => k * step));
  });

  it('counts all zeros against a top of 1', () => {
    const g = chartGeometry([0, 0], 600, 150);
    expect(g.max).toBe(1);
    expect(g.top).toBe(1);
    expect(g.bars.every((bar) => bar.path === null)).toBe(true);
  });
});
