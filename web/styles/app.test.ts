import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';

const web = join(__dirname, '..');
const sheetNames = readdirSync(__dirname).filter((name) => name.endsWith('.css'));
const sheets = new Map(sheetNames.map((name) => [name, readFileSync(join(__dirname, name), 'utf8')]));
const css = [...sheets.values()].join('\n');

/** Every class that a selector of the sheets names (at-rule preludes and declarations left out). */
function selectorClasses(text: string): Set<string> {
  const preludes = text.replace(/\/\*[\s\S]*?\*\//g, '').match(/[^{};]*(?=\{)/g) ?? [];
  return new Set(
    preludes
      .filter((prelude) => !prelude.trim().startsWith('@'))
      .flatMap((prelude) => [...prelude.matchAll(/\.(-?[_a-zA-Z][\w-]*)/g)].map((match) => match[1]!)),
  );
}

function sources(folder: string): string[] {
  return readdirSync(join(web, folder), { withFileTypes: true }).flatMap((entry) => {
    const path = `${folder}/${entry.name}`;
    if (entry.isDirectory()) return sources(path);
    return /\.tsx?$/.test(entry.name) && !entry.name.includes('.test.') ? [path] : [];
  });
}

// String and template literals, with comments matched only so that they are skipped.
const LITERAL_OR_COMMENT = /'(?:[^'\\\n]|\\.)*'|"(?:[^"\\\n]|\\.)*"|`(?:[^`\\]|\\.)*`|\/\/[^\n]*|\/\*[\s\S]*?\*\//g;

/**
 * Every word inside a string or template literal of the app's code, and of the
 * entry page. A class name built in a template (`light ${tone}`) counts as used
 * when its pieces are words of some literal.
 */
function literalWords(): Set<string> {
  const texts = ['main.tsx', ...['engine', 'shell', 'views'].flatMap(sources)].flatMap((path) =>
    (readFileSync(join(web, path), 'utf8').match(LITERAL_OR_COMMENT) ?? []).filter((token) => !token.startsWith('/')),
  );
  texts.push(readFileSync(join(web, 'index.html'), 'utf8'));
  return new Set(texts.flatMap((text) => text.match(/[A-Za-z_][\w-]*/g) ?? []));
}

// Kit classes the style sheet offers every view (button variants, the glow,
// the caption and key chip styles) whether or not a view uses them today.
const KIT_OFFERS = ['blue', 'bloom', 'caption', 'kbd'];

describe('the style sheet', () => {
  it('is one entry that imports every other sheet of the folder, each once', () => {
    const imports = [...sheets.get('app.css')!.matchAll(/@import '\.\/([^']+)';/g)].map((match) => match[1]);
    expect(imports.sort()).toEqual(sheetNames.filter((name) => name !== 'app.css').sort());
  });

  it('writes translucent colours as color-mix in oklch, not in the relative colour syntax older webviews drop', () => {
    expect(css.match(/\w+\(from\s[^)]*\)/g) ?? []).toEqual([]);
    const mixes = css.match(/color-mix\([^,]*/g) ?? [];
    expect(mixes.length).toBeGreaterThan(0);
    expect(mixes.filter((mix) => mix !== 'color-mix(in oklch')).toEqual([]);
  });

  it('styles no class that no component uses', () => {
    const used = literalWords();
    const unused = [...selectorClasses(css)].filter((name) => !used.has(name) && !KIT_OFFERS.includes(name));
    expect(unused.sort()).toEqual([]);
  });
});

describe('the unused-class check', () => {
  it('reads the classes of selectors only, not of numbers, values or comments', () => {
    const sample = `/* .note */ .a > .b-c:hover, .d.e { width: 0.5rem; background: url(x.png); }
      @media (max-width: 1100px) { .f { opacity: .4; } }`;
    expect([...selectorClasses(sample)].sort()).toEqual(['a', 'b-c', 'd', 'e', 'f']);
  });
});
