import { describe, expect, it } from 'vitest';
import corpus from '../../../test/xss-corpus.json';
import type { IndexEntry } from '../../../engine/types';
import { fileDirectory, type LinkSource } from './links';
import { renderMarkdown } from './markdown';

function dom(html: string): HTMLElement {
  const host = document.createElement('div');
  host.innerHTML = html;
  return host;
}

const entry = (id: string, path?: string) => ({ id, path }) as IndexEntry;
const files = fileDirectory([entry('plan', 'plan.md'), entry('a/b %c#d'), entry('PLAN', 'PLAN.md'), entry('notes/login')]);
const source: LinkSource = { slug: 'web', path: 'notes/today.md', files };
const render = (text: string, where: LinkSource = source) => dom(renderMarkdown(text, where));

describe('wiki links', () => {
  it.each([
    ['target, anchor and label', '[[plan#next|the plan]]', 'plan', 'the plan', false],
    ['a trimmed target without label', '[[  plan  ]]', 'plan', 'plan', false],
    ['an unknown id', '[[nowhere]]', 'nowhere', 'nowhere', true],
    ['an id with "/", "%" and a blank', '[[a/b %c]]', 'a/b %c', 'a/b %c', true],
  ])('%s', (_name, text, id, label, broken) => {
    const a = render(text).querySelector('a')!;
    expect(a.getAttribute('data-wiki')).toBe(id);
    expect(a.getAttribute('href')).toBe(`#/file/web/${encodeURIComponent(id)}`);
    expect(a.textContent).toBe(label);
    expect(a.classList.contains('wikilink')).toBe(true);
    expect(a.classList.contains('broken')).toBe(broken);
    expect(a.getAttribute('title')).toBe(broken ? 'No file with this id' : null);
  });

  it('treats every id as broken when the index is not known', () => {
    expect(render('[[plan]]', { ...source, files: null }).querySelector('a.broken')).not.toBeNull();
  });

  it('shows "<" in a label as text and keeps quotes in the id out of the markup', () => {
    const [first, second] = [...render('[[plan|a <b> c]] [[x" onclick="y]]').querySelectorAll('a')];
    expect(first?.textContent).toBe('a <b> c');
    expect(second?.getAttribute('data-wiki')).toBe('x" onclick="y');
    expect(second?.hasAttribute('onclick')).toBe(false);
  });

  it.each([
    ['a code span', 'See `[[plan]]` here.', 'code'],
    ['a fenced code block', '```\n[[plan|the plan]]\n```', 'pre code'],
    ['an indented code block', '    [[plan]]', 'pre code'],
  ])('stay text inside %s', (_name, text, selector) => {
    const host = render(text);
    expect(host.querySelector('a')).toBeNull();
    expect(host.querySelector(selector)?.textContent).toMatch(/^\[\[plan(\|the plan)?\]\]\n?$/);
  });

  it('still link in headings, lists and table cells', () => {
    const host = render('# About [[plan]]\n\n- [[plan]]\n\n| a |\n|---|\n| [[plan]] |\n');
    expect(host.querySelectorAll('h1 a.wikilink, li a.wikilink, td a.wikilink')).toHaveLength(3);
  });
});

describe('renderMarkdown', () => {
  it('renders GitHub-flavoured markdown without turning line breaks into breaks', () => {
    const host = render('# Title\n\nline one\nline two\n\n- [x] done\n\n| a |\n|---|\n| 1 |\n');
    expect(host.querySelector('h1')?.textContent).toBe('Title');
    expect(host.querySelector('br')).toBeNull();
    expect(host.querySelector('input[type="checkbox"]')).not.toBeNull();
    expect(host.querySelector('table')).not.toBeNull();
  });

  it.each([
    ['a site', '[x](https://example.org/a)', 'https://example.org/a'],
    ['mail', '[x](mailto:a@b.c)', 'mailto:a@b.c'],
    ['a scheme-relative address', '[x](//evil.example/x)', 'http://evil.example/x'],
    ['backslashes for slashes', '<a href="\\\\evil.example\\x">x</a>', 'http://evil.example/x'],
    ['a slash and a backslash', '<a href="/\\evil.example/x">x</a>', 'http://evil.example/x'],
    ['a tab inside the scheme', '<a href="ht\ttp://evil.example/x">x</a>', 'http://evil.example/x'],
  ])('opens %s apart from the app, at the address the browser would go to', (_name, text, href) => {
    const a = render(text).querySelector('a')!;
    expect(a.getAttribute('href')).toBe(href);
    expect(a.getAttribute('target')).toBe('_blank');
    expect(a.getAttribute('rel')).toBe('noopener noreferrer');
  });

  it.each([
    ['a file beside this one', '[login](login.md)', 'notes/login'],
    ['a file one folder up, with a heading', '[see the plan](../PLAN.md#phase-2)', 'PLAN'],
    ['a file by its stored path', '<a href="../plan.md">plan</a>', 'plan'],
  ])('opens %s on its file page', (_name, text, id) => {
    const a = render(text).querySelector('a')!;
    expect(a.getAttribute('href')).toBe(`#/file/web/${encodeURIComponent(id)}`);
    expect(a.getAttribute('data-wiki')).toBe(id);
    expect(a.hasAttribute('target')).toBe(false);
  });

  it.each([
    ['an engine path above the project', '[api](../../v1/projects)'],
    ['an engine path from the root', '[api](/v1/projects)'],
    ['the engine by its full address', `[api](${window.location.origin}/v1/projects)`],
    ['another scheme', '[ftp](ftp://files.example/x)'],
  ])('follows no link to %s', (_name, text) => {
    const a = render(text).querySelector('a')!;
    expect(a.hasAttribute('href')).toBe(false);
    expect(a.getAttribute('title')).toBe('Only links to the files of this project and to other sites open');
  });

  it('marks a relative link to a path no file has as broken, and keeps app and heading links', () => {
    const [missing, route, heading] = [...render('[x](gone.md) [h](#/health) [t](#top)').querySelectorAll('a')];
    expect(missing?.hasAttribute('href')).toBe(false);
    expect(missing?.className).toBe('wikilink broken');
    expect(route?.getAttribute('href')).toBe('#/health');
    expect(heading?.getAttribute('href')).toBe('#top');
  });

  it.each(corpus.map((row) => [row.family, row.markdown] as const))('renders %s harmless', (_family, markdown) => {
    const host = render(markdown);
    expect(host.querySelector('script, style, iframe, form, img, meta, object, embed, base, animate')).toBeNull();
    for (const el of host.querySelectorAll('*')) {
      const link = el.localName === 'a' || el.localName === 'area';
      for (const attr of el.attributes) {
        expect(attr.name).not.toMatch(/^on|^style$|^formaction$|^srcdoc$|^src$|^srcset$|^poster$|^background$/i);
        expect(attr.value).not.toMatch(/^\s*(javascript|data|vbscript):/i);
        expect(attr.value).not.toMatch(/outside\.example/);
        if (!link) expect(attr.name).not.toMatch(/href$/);
      }
    }
  });
});
