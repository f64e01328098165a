import { describe, expect, it } from 'vitest';
import { lineDiff } from '../../../shell/kit/diff';
import { diffRows, linkedFiles, readOnlyReason, routeId, shownFields } from './fileLogic';

describe('diffRows', () => {
  it('is empty when nothing changed', () => {
    expect(diffRows(lineDiff('a\nb', 'a\nb'))).toEqual([]);
  });

  it('shows two lines around each change and a mark after a shown line only', () => {
    const before = ['1', '2', '3', '4', '5', '6', '7', '8', '9', '10', '11', '12'].join('\n');
    const after = before.replace('6', 'six').replace('12', '');
    expect(diffRows(lineDiff(before, after)).map((row) => row.text)).toEqual([
      '  4',
      '  5',
      '- 6',
      '+ six',
      '  7',
      '  8',
      '  …',
      '  10',
      '  11',
      '- 12',
      '+  ',
    ]);
  });
});

describe('linkedFiles', () => {
  const ref = (id: string) => ({ id, title: id.toUpperCase(), type: 'note' });
  it('lists a file linked both ways once, as outgoing, and at most 16', () => {
    const list = linkedFiles({
      outgoing: [ref('a'), ref('b')],
      incoming: [ref('b'), ...Array.from({ length: 20 }, (_x, i) => ref(`in${i}`))],
    });
    expect(list).toHaveLength(16);
    expect(list.slice(0, 3)).toEqual([
      { id: 'a', title: 'A', type: 'note', direction: 'out' },
      { id: 'b', title: 'B', type: 'note', direction: 'out' },
      { id: 'in0', title: 'IN0', type: 'note', direction: 'in' },
    ]);
  });
  it('is empty without an answer', () => {
    expect(linkedFiles(null)).toEqual([]);
  });
});

describe('readOnlyReason', () => {
  it.each([
    ['STATUS', 'project', 'engine'],
    ['INDEX', 'note', 'engine'],
    ['TIMELINE', 'note', 'engine'],
    ['logo', 'asset', 'asset'],
    ['PLAN', 'plan', null],
    ['status', 'note', null],
  ])('%s of type %s', (id, type, reason) => {
    expect(readOnlyReason(id, type)).toBe(reason);
  });
});

it('shows only the six keys, in file order', () => {
  expect(
    shownFields([
      ['topic', 'x'],
      ['title', 'T'],
      ['plan_phase', 'Build'],
      ['tags', 'a, b'],
    ]),
  ).toEqual([
    ['topic', 'x'],
    ['plan_phase', 'Build'],
    ['tags', 'a, b'],
  ]);
});

describe('routeId', () => {
  it.each([
    ['/file/web/a%2Fb%20%25c%23d', 'a/b %c#d'],
    ['/file/web/a%252Fb', 'a%2Fb'],
    ['/file/web/100%', '100%'],
    ['/file/web', ''],
  ])('%s', (pathname, id) => {
    expect(routeId(pathname)).toBe(id);
  });
});
