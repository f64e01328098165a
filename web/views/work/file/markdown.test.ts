import { describe, expect, it } from 'vitest';
import corpus from '../../../test/xss-corpus.json';
import { isOutsideAddress, renderMarkdown, replaceWikiLinks } from './markdown';

function dom(html: string): HTMLElement {
  const host = document.createElement('div');
  host.innerHTML = html;
  return host;
}

const known = new Set(['plan', 'a/b %c#d']);

describe('replaceWikiLinks', () => {
  it.each([
    ['target, anchor and label', '[[plan#next|the plan]]', 'plan', 'the plan', false],
    ['a trimmed target without label', '[[  plan  ]]', 'plan', 'plan', false],
    ['an unknown id', '[[nowhere]]', 'nowhere', 'nowhere', true],
    ['an id with "/", "%" and a blank', '[[a/b %c]]', 'a/b %c', 'a/b %c', true],
  ])('%s', (_name, text, id, label, broken) => {
    const a = dom(replaceWikiLinks(text, 'web', known)).querySelector('a')!;
    expect(a.getAttribute('data-wiki')).toBe(id);
    expect(a.getAttribute('href')).toBe(`#/file/web/${encodeURIComponent(id)}`);
    expect(a.textContent).toBe(label);
    expect(a.classList.contains('wikilink')).toBe(true);
    expect(a.classList.contains('broken')).toBe(broken);
    expect(a.getAttribute('title')).toBe(broken ? 'No file with this id' : null);
  });

  it('treats every id as broken when the index is not known', () => {
    expect(dom(replaceWikiLinks('[[plan]]', 'web', null)).querySelector('a.broken')).not.toBeNull();
  });

  it('shows "<" in a label as text and keeps quotes in the id out of the markup', () => {
    const host = dom(replaceWikiLinks('[[plan|a <b> c]] [[x" onclick="y]]', 'web', known));
    const [first, second] = [...host.querySelectorAll('a')];
    expect(first?.textContent).toBe('a <b> c');
    expect(second?.getAttribute('data-wiki')).toBe('x" onclick="y');
    expect(second?.hasAttribute('onclick')).toBe(false);
  });
});

describe('renderMarkdown', () => {
  it('renders GitHub-flavoured markdown with wiki links that keep their data attribute', () => {
    const host = dom(renderMarkdown('# Title\n\nline one\nline two\n\n- [x] done\n\n| a |\n|---|\n| 1 |\n\nSee [[plan]].', 'web', known));
    expect(host.querySelector('h1')?.textContent).toBe('Title');
    expect(host.querySelector('br')).toBeNull();
    expect(host.querySelector('input[type="checkbox"]')).not.toBeNull();
    expect(host.querySelector('table')).not.toBeNull();
    expect(host.querySelector('a.wikilink')?.getAttribute('data-wiki')).toBe('plan');
  });

  it('marks outside links to open apart from the app, and leaves app links alone', () => {
    const host = dom(renderMarkdown('[site](https://example.org) [mail](mailto:a@b.c) [here](#/health)', 'web', known));
    const [site, mail, here] = [...host.querySelectorAll('a')];
    expect(site?.getAttribute('target')).toBe('_blank');
    expect(site?.getAttribute('rel')).toBe('noopener noreferrer');
    expect(mail?.getAttribute('target')).toBe('_blank');
    expect(here?.hasAttribute('target')).toBe(false);
  });

  it.each(corpus.map((row) => [row.family, row.markdown] as const))('renders %s harmless', (_family, markdown) => {
    const host = dom(renderMarkdown(markdown, 'web', known));
    expect(host.querySelector('script, style, iframe, form, img, meta, object, embed, base, animate')).toBeNull();
    for (const el of host.querySelectorAll('*')) {
      for (const attr of el.attributes) {
        expect(attr.name).not.toMatch(/^on|^style$|^formaction$|^srcdoc$/i);
        expect(attr.value).not.toMatch(/^\s*(javascript|data|vbscript):/i);
      }
    }
  });
});

describe('isOutsideAddress', () => {
  it.each([
    ['https://example.org', true],
    ['HTTP://example.org', true],
    ['mailto:a@b.c', true],
    ['tel:+1', true],
    ['#/file/web/x', false],
    ['javascript:alert(1)', false],
    ['file:///etc/passwd', false],
  ])('%s', (href, outside) => {
    expect(isOutsideAddress(href)).toBe(outside);
  });
});
