import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';

const css = readFileSync(join(__dirname, 'app.css'), 'utf8');

describe('the style sheet', () => {
  it('writes translucent colours as color-mix in oklch, not in the relative colour syntax older webviews drop', () => {
    expect(css.match(/\w+\(from\s[^)]*\)/g) ?? []).toEqual([]);
    const mixes = css.match(/color-mix\([^,]*/g) ?? [];
    expect(mixes.length).toBeGreaterThan(0);
    expect(mixes.filter((mix) => mix !== 'color-mix(in oklch')).toEqual([]);
  });
});
