import { describe, expect, it } from 'vitest';
import { checkLabel, failingFirst, fixedText, hygieneLists } from './hygiene';

describe('checkLabel', () => {
  it.each([
    ['root', 'Project folder'],
    ['node', 'Node.js'],
    ['git', 'Git'],
    ['git web_shop', 'History · web shop'],
    ['client codex', 'AI connection · codex'],
    ['client claude_code', 'AI connection · claude code'],
    ['index demo', 'Search index · demo'],
    ['index', 'index'],
    ['long paths', 'Windows long paths'],
    ['long paths enabled', 'Windows long paths'],
    ['projects folder', 'Projects folder'],
    ['config', 'Settings file'],
    ['token file', 'token file'],
  ])('%s reads %s', (name, label) => expect(checkLabel(name)).toBe(label));
});

describe('hygieneLists', () => {
  it('counts the safe fixes as closed conflicts plus replaced decisions', () => {
    const lists = hygieneLists({
      contradictions: [
        { a: 'D1', b: 'D2', tag: 'db', open: false },
        { a: 'D3', b: 'D4', tag: 'ui', open: true, note: 'N1' },
      ],
      superseded_not_archived: ['D5', 'D6', 'D7'],
    });
    expect(lists.safeFixes).toBe(4);
    expect(lists.total).toBe(5);
  });

  it('drops blocked-but-done entries without a plan item and reads missing lists as empty', () => {
    const lists = hygieneLists({
      blocked_but_done: [
        { id: 'T1', plan_item: 'Ship it' },
        { id: 'T2', plan_item: '' },
      ],
    });
    expect(lists.blockedButDone).toEqual([{ id: 'T1', plan_item: 'Ship it' }]);
    expect(lists.total).toBe(1);
    expect(hygieneLists({}).total).toBe(0);
  });

  it('counts format problems in the total only', () => {
    const lists = hygieneLists({ invalid: [{ path: 'notes/x.md', rule: 'front matter' }] });
    expect(lists.total).toBe(1);
    expect(lists.safeFixes).toBe(0);
  });
});

describe('machine checks', () => {
  it('puts failing checks first, otherwise keeping the engine order', () => {
    const checks = [
      { name: 'a', ok: true, detail: '' },
      { name: 'b', ok: false, detail: '' },
      { name: 'c', ok: true, detail: '' },
      { name: 'd', ok: false, detail: '' },
    ];
    expect(failingFirst(checks).map((check) => check.name)).toEqual(['b', 'd', 'a', 'c']);
  });

  it.each([
    [[], 'Nothing needed fixing.'],
    [['x'], 'Fixed 1 thing.'],
    [['x', 'y'], 'Fixed 2 things.'],
  ])('the fix of %j toasts %s', (fixed, text) => expect(fixedText(fixed)).toBe(text));
});
