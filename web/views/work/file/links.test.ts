import { describe, expect, it } from 'vitest';
import type { IndexEntry } from '../../../engine/types';
import { fileDirectory, judgeLink, type LinkSource } from './links';

const PAGE = 'http://127.0.0.1:47821/app/';
const files = fileDirectory([
  { id: 'PLAN', path: 'PLAN.md' },
  { id: 'T-001', path: 'tasks/T-001.md' },
  { id: 'notes/my note' },
] as IndexEntry[]);
const from = (path: string): LinkSource => ({ slug: 'web', path, files });

describe('judgeLink', () => {
  it.each([
    ['a stored path from a file in a folder', '../tasks/T-001.md', 'notes/a.md', { kind: 'file', id: 'T-001' }],
    ['an id that is the path without ".md", written encoded', 'my%20note.md', 'notes/a.md', { kind: 'file', id: 'notes/my note' }],
    ['a file given with Windows separators', '../PLAN.md', 'notes\\a.md', { kind: 'file', id: 'PLAN' }],
    ['a path no file has', 'later.md', 'PLAN.md', { kind: 'missing', path: 'later.md' }],
    ['the engine from the project root', '../v1/projects', 'PLAN.md', { kind: 'refused' }],
    ['the engine behind a blank and a line break', ' \n../v1/x', 'PLAN.md', { kind: 'refused' }],
    ['script', 'java\tscript:alert(1)', 'PLAN.md', { kind: 'refused' }],
    ['an address the parser cannot read', 'http://[::1', 'PLAN.md', { kind: 'refused' }],
    ['another port of this machine', 'http://127.0.0.1:8080/', 'PLAN.md', { kind: 'outside', href: 'http://127.0.0.1:8080/' }],
    ['a heading behind blanks', '  #setup', 'PLAN.md', { kind: 'page', href: '#setup' }],
  ])('%s', (_name, href, path, target) => {
    expect(judgeLink(href, from(path), PAGE)).toEqual(target);
  });
});
