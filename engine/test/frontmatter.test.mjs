import test from 'node:test';
import assert from 'node:assert/strict';
import { parseFrontMatter, serializeFrontMatter, asList } from '../lib/frontmatter.mjs';

test('front matter reads back what the engine writes', () => {
  const fields = { id: 'T-1', title: 'Phase 1: go', summary: '', links: ['A', 'B c'], tags: 'x' };
  const text = serializeFrontMatter(fields, '# Body\n');
  const parsed = parseFrontMatter(text);
  assert.deepEqual(parsed.fields, fields);
  assert.equal(parsed.body, '# Body\n');
});

test('front matter edge cases', () => {
  assert.equal(parseFrontMatter('\n---\nid: x\n---\n').hasFrontMatter, false);
  assert.match(parseFrontMatter('---\nid: x\n').error, /closing/);
  assert.deepEqual(parseFrontMatter('---\r\nid: x\r\n---\r\nbody').fields, { id: 'x' });
  const cases = [[['a'], ['a']], ['a, b', ['a', 'b']], ['[a, "b"]', ['a', 'b']], ['', []], [undefined, []]];
  for (const [value, want] of cases) assert.deepEqual(asList(value), want, String(value));
});
