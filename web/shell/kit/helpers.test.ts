import { describe, expect, it } from 'vitest';
import { parseFrontMatter, parsePlan, stripDataWrapper } from './content';
import { toCsv } from './csv';
import { lineDiff, type DiffLine } from './diff';
import { daysSince, firstSentence, formatNumber, parseDate, relativeTime } from './format';
import { agentIdentity, typeColor } from './identity';

describe('formatNumber', () => {
  it.each([
    [undefined, '0'],
    [null, '0'],
    [1234.5, '1,235'],
    [-9876543.2, '-9,876,543'],
    [Number.NaN, '0'],
    [-0.4, '0'],
    [-0.5, '0'],
    [-0.6, '-1'],
  ])('%s gives %s', (value, text) => expect(formatNumber(value)).toBe(text));
});

describe('stripDataWrapper', () => {
  it.each([
    ['', ''],
    [null, ''],
    ['plain text', 'plain text'],
    ['<quillanthorpe_data file="a">\nhello\n</quillanthorpe_data>', 'hello'],
    ['\n\n  <quillanthorpe_data id=x>\r\nline 1\nline 2\r\n</quillanthorpe_data>\n\n', 'line 1\nline 2'],
    ['<quillanthorpe_data>a</quillanthorpe_data> b </quillanthorpe_data>', 'a</quillanthorpe_data> b '],
    // Without the closing tag the text comes back untouched, blanks and all.
    ['  <quillanthorpe_data>\nno end  ', '  <quillanthorpe_data>\nno end  '],
    ['text before <quillanthorpe_data>x</quillanthorpe_data>', 'text before <quillanthorpe_data>x</quillanthorpe_data>'],
    ['<quillanthorpe_database>x</quillanthorpe_data>', '<quillanthorpe_database>x</quillanthorpe_data>'],
  ])('%j gives %j', (text, inner) => expect(stripDataWrapper(text)).toBe(inner));
});

describe('parseFrontMatter', () => {
  it('reads fields, quoted values and list items under the previous key', () => {
    const text = '---\ntitle: "The plan"\ntags:\n  - a\n  - "b"\nowner: claude\nextra: x\n  - y\n---\n# Body\n';
    expect(parseFrontMatter(text)).toEqual({
      fields: [
        ['title', 'The plan'],
        ['tags', 'a, b'],
        ['owner', 'claude'],
        ['extra', 'x, y'],
      ],
      body: '# Body\n',
      raw: 'title: "The plan"\ntags:\n  - a\n  - "b"\nowner: claude\nextra: x\n  - y',
    });
  });

  it('takes CR LF line breaks and ends at the first closing fence', () => {
    const parsed = parseFrontMatter('---\r\nstatus: active\r\n---\r\nbody\r\n---\r\nmore');
    expect(parsed.fields).toEqual([['status', 'active']]);
    expect(parsed.body).toBe('body\r\n---\r\nmore');
  });

  it.each([
    ['a leading blank line', '\n---\na: 1\n---\nbody'],
    ['two fences in a row', '---\n---\na: 1\n---\n'],
    ['no closing fence', '---\na: 1\nbody'],
    // A CR LF note that opens with a rule and never closes it once made the parser backtrack without end.
    ['CR LF lines and no closing fence', `---\r\n${'a: 1\r\n'.repeat(60)}body`],
    ['a fence with a CR but no line break at the end', '---\na: 1\n---\r'],
  ])('has no front matter with %s', (_, text) => {
    expect(parseFrontMatter(text)).toEqual({ fields: [], body: text, raw: '' });
  });

  it('ignores items before any key and lines that are not fields', () => {
    const parsed = parseFrontMatter('---\n- stray\n9bad: x\nok-key:value\n---\n');
    expect(parsed.fields).toEqual([['ok-key', 'value']]);
    expect(parsed.body).toBe('');
  });
});

describe('parseDate', () => {
  it.each([
    ['2026-03-04', '2026-03-04T12:00:00.000Z'],
    ['2026-03-04T08:30:00', '2026-03-04T08:30:00.000Z'],
    ['2026-03-04T08:30:00+02:00', '2026-03-04T06:30:00.000Z'],
    ['2026-03-04T08:30:00-0130', '2026-03-04T10:00:00.000Z'],
    ['2026-03-04T08:30:00Z', '2026-03-04T08:30:00.000Z'],
    ['garbage', '1970-01-01T00:00:00.000Z'],
    ['', '1970-01-01T00:00:00.000Z'],
    [null, '1970-01-01T00:00:00.000Z'],
  ])('%j is %s', (text, iso) => expect(parseDate(text).toISOString()).toBe(iso));
});

describe('relativeTime', () => {
  const now = new Date(2026, 5, 15, 15, 0, 0);
  const ago = (ms: number) => new Date(now.getTime() - ms);
  const dateText = (days: number) => {
    const d = new Date(now.getFullYear(), now.getMonth(), now.getDate() - days);
    return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`;
  };
  it.each([
    ['44 s ago', ago(44_000), 'just now'],
    ['in the future', ago(-3_600_000), 'just now'],
    ['90 s ago', ago(90_000), '2 min ago'],
    ['59 min 40 s ago', ago(3_580_000), '1 h ago'],
    ['23 h ago', ago(23 * 3_600_000), '23 h ago'],
    ['3 days ago', ago(3 * 86_400_000), '3 d ago'],
    ['today, date alone', dateText(0), 'today'],
    ['yesterday, date alone', dateText(1), 'yesterday'],
    ['5 days, date alone', dateText(5), '5 d ago'],
  ])('%s', (_, value, text) => expect(relativeTime(value, now)).toBe(text));

  it('writes the en-GB date from 30 days on', () => {
    expect(relativeTime(dateText(40), now)).toBe(
      `${new Date(now.getFullYear(), now.getMonth(), now.getDate() - 40).getDate()} May 2026`,
    );
    expect(relativeTime('2025-09-03T10:00:00Z', now)).toBe('3 Sep 2025');
  });
});

describe('daysSince', () => {
  it('counts fractional days and never goes below 0', () => {
    const now = new Date('2026-01-03T00:00:00Z');
    expect(daysSince('2026-01-01T12:00:00Z', now)).toBe(1.5);
    expect(daysSince('2026-02-01', now)).toBe(0);
  });
});

describe('firstSentence', () => {
  it.each([
    ['Ships the parser. Then the tests.', 'Ships the parser.'],
    ['  Done! More.', 'Done!'],
    ['Why? Because.', 'Why?'],
    ['Upgrade to 1.2 now', 'Upgrade to 1.2 now'],
    ['Uses v2.5 for everything', 'Uses v2.5 for everything'],
    ['First line without stop\nSecond. line', 'First line without stop\nSecond. line'],
    ['Ends here.\nNext line.', 'Ends here.'],
    ['', ''],
  ])('%j gives %j', (text, sentence) => expect(firstSentence(text)).toBe(sentence));
});

/** An RFC 4180 reader that, like spreadsheets, also ends an unquoted row at a lone CR. */
function readCsv(text: string): string[][] {
  const rows: string[][] = [];
  let row: string[] = [];
  let field = '';
  let quoted = false;
  for (let i = 0; i < text.length; i += 1) {
    const c = text[i];
    if (quoted && c === '"' && text[i + 1] === '"') {
      field += '"';
      i += 1;
    } else if (c === '"') {
      quoted = !quoted;
    } else if (!quoted && c === ',') {
      row.push(field);
      field = '';
    } else if (!quoted && (c === '\r' || c === '\n')) {
      if (c === '\r' && text[i + 1] === '\n') i += 1;
      rows.push([...row, field]);
      row = [];
      field = '';
    } else {
      field += c;
    }
  }
  return rows;
}

describe('toCsv', () => {
  it('gives the empty text for no rows', () => expect(toCsv([])).toBe(''));

  it('quotes commas, quotes, line feeds and a lone CR, and reads later rows by the first keys', () => {
    const csv = toCsv([
      { ts: '2026-01-01', text: 'a, b', n: 3 },
      { ts: null, text: 'say "hi"', extra: 'dropped' },
      { ts: 'x', text: 'line\nbreak', n: 0 },
      { ts: 'y', text: 'carriage\rreturn', n: undefined },
    ]);
    expect(csv).toBe(
      'ts,text,n\n2026-01-01,"a, b",3\n,"say ""hi""",\nx,"line\nbreak",0\ny,"carriage\rreturn",\n',
    );
  });

  it('reads back as the same rows, formulas still guarded, in a reader that ends rows at CR, LF or CR LF', () => {
    const cells = ['one\r=1+2', 'quoted\r=HYPERLINK("http://x")', 'two\r\n+1+2', 'three\n@SUM(A1)', 'plain'];
    const back = readCsv(toCsv(cells.map((what) => ({ what, n: 1 }))));
    expect(back).toEqual([['what', 'n'], ...cells.map((what) => [what, '1'])]);
  });

  it.each([
    ['=HYPERLINK("http://x")', `"'=HYPERLINK(""http://x"")"`],
    ['+1+2', "'+1+2"],
    ['-2+3', "'-2+3"],
    ['@SUM(A1)', "'@SUM(A1)"],
    ['\tTab', "'\tTab"],
    ['a=b', 'a=b'],
  ])('writes the text %j, which a spreadsheet would run, as %s', (text, field) => {
    expect(toCsv([{ text, n: -3 }])).toBe(`text,n\n${field},-3\n`);
  });
});

describe('lineDiff', () => {
  const diff = (a: string, b: string) => lineDiff(a, b).map((l: DiffLine) => `${l.t}:${l.s}`);

  it.each([
    ['equal texts', 'a\nb\nc', 'a\nb\nc', ['ctx:a', 'ctx:b', 'ctx:c']],
    ['a changed line, deletion first', 'a\nb\nc', 'a\nB\nc', ['ctx:a', 'del:b', 'add:B', 'ctx:c']],
    ['an added tail', 'a', 'a\nb', ['ctx:a', 'add:b']],
    ['a removed head', 'x\na', 'a', ['del:x', 'ctx:a']],
    ['CR kept in the line', 'a\r\nb', 'a\nb', ['del:a\r', 'add:a', 'ctx:b']],
    ['empty old text', '', 'a', ['del:', 'add:a']],
  ])('%s', (_, a, b, lines) => expect(diff(a, b)).toEqual(lines));

  it('answers a full deletion and addition past 4,000,000 line pairs', () => {
    const oldText = Array.from({ length: 2001 }, (_, i) => `line ${i}`).join('\n');
    const newText = Array.from({ length: 2000 }, (_, i) => `line ${i}`).join('\n');
    const lines = lineDiff(oldText, newText);
    expect(lines).toHaveLength(4001);
    expect(lines.slice(0, 2001).every((l) => l.t === 'del')).toBe(true);
    expect(lines.slice(2001).every((l) => l.t === 'add')).toBe(true);
  });

  it('still diffs at exactly 4,000,000 pairs', () => {
    const text = Array.from({ length: 2000 }, (_, i) => `${i}`).join('\n');
    expect(lineDiff(text, text).every((l) => l.t === 'ctx')).toBe(true);
  });
});

describe('parsePlan', () => {
  it('counts items per phase, ignores items before the first phase and drops empty phases', () => {
    const plan = [
      '- [x] before any phase',
      '## Phase one ',
      '- [x] Parser',
      '  * [X] Lexer  ',
      '- [ ] Tests',
      '- not a box',
      '### Sub heading is not a phase',
      '- [ ] Docs',
      '## Empty',
      'text',
      '## Two',
      '* [ ] Ship',
    ].join('\r\n');
    expect(parsePlan(plan)).toEqual([
      {
        name: 'Phase one',
        done: 2,
        total: 4,
        items: [
          { text: 'Parser', done: true },
          { text: 'Lexer', done: true },
          { text: 'Tests', done: false },
          { text: 'Docs', done: false },
        ],
      },
      { name: 'Two', done: 0, total: 1, items: [{ text: 'Ship', done: false }] },
    ]);
  });
});

describe('agentIdentity', () => {
  it.each([
    ['claude_code', 'Claude', '#ff9d6e', 'C'],
    ['claude_desktop', 'Claude Desktop', '#ff9d6e', 'C'],
    ['OpenAI_gpt', 'ChatGPT', '#5fe0a8', 'G'],
    ['codex', 'Codex', '#7fb2ff', 'Cx'],
    ['gemini_cli', 'Gemini', '#8fd3ff', 'Ge'],
    ['grok', 'Grok', '#e8ecf8', 'Gk'],
    ['tessaly', 'Tessaly', '#d6a8ff', 'T'],
    ['brackwell_ops', 'Brackwell · Ops', '#7cf5c2', 'B'],
    ['brackwell_code_review', 'Brackwell · Code review', '#7cf5c2', 'B'],
    ['watcher', 'You', '#9db4ff', 'Y'],
    ['rest', 'You', '#9db4ff', 'Y'],
  ])('%s is %s', (id, label, color, initials) => {
    expect(agentIdentity(id)).toEqual({ id: id.toLowerCase(), label, color, initials });
  });

  it('gives unknown ids their own label, initials and a stable hashed colour', () => {
    const a = agentIdentity('Mystery_bot');
    expect(a).toMatchObject({ id: 'mystery_bot', label: 'mystery bot', initials: 'MY' });
    expect(a.color).toMatch(/^hsl\(\d{1,3} 70% 72%\)$/);
    expect(agentIdentity('mystery_bot').color).toBe(a.color);
    expect(agentIdentity('mystery_bou').color).not.toBe(a.color);
    // h = ((0 × 31 + 97) × 31 + 98) mod 360 for "ab"
    expect(agentIdentity('ab').color).toBe(`hsl(${(97 * 31 + 98) % 360} 70% 72%)`);
  });

  it.each([undefined, null, ''])('names none (%j) unknown', (id) => {
    expect(agentIdentity(id)).toMatchObject({ id: 'unknown', label: 'unknown', initials: 'UN' });
  });

  it('hashes long ids modulo 2^32', () => {
    const id = 'z'.repeat(40);
    let h = 0n;
    for (const ch of id) h = (h * 31n + BigInt(ch.charCodeAt(0))) % 2n ** 32n;
    expect(agentIdentity(id).color).toBe(`hsl(${h % 360n} 70% 72%)`);
  });
});

describe('typeColor', () => {
  it.each([
    ['task', 'active', 'var(--t-task)'],
    ['decision', 'blocked', 'var(--t-blocked)'],
    ['plan', undefined, 'var(--t-plan)'],
    ['project', undefined, 'var(--t-plan)'],
    ['segment', 'done', 'var(--t-segment)'],
    ['asset', undefined, 'var(--t-asset)'],
    ['note', undefined, 'var(--t-note)'],
    ['whatever', undefined, 'var(--t-note)'],
  ])('%s/%s is %s', (type, status, color) => expect(typeColor(type, status)).toBe(color));
});
