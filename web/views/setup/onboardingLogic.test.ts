import { describe, expect, it } from 'vitest';
import { firstPrompt, formatElapsed, onboardSeconds, planPlaceholder, readStorageChoice, STORAGE_KEY } from './onboardingLogic';
import { makeStars, pixelRatio, starDot } from './starfield';

describe('formatElapsed', () => {
  it.each([
    [0, '0:00'],
    [7_999, '0:07'],
    [102_000, '1:42'],
    [725_400, '12:05'],
    [-500, '0:00'],
  ])('%i ms reads %s', (ms, text) => expect(formatElapsed(ms)).toBe(text));
});

describe('onboardSeconds', () => {
  it('rounds to the nearest second where the caption drops the fraction', () => {
    expect(onboardSeconds(0, 89_600)).toBe(90);
    expect(formatElapsed(89_600)).toBe('1:29');
    expect(onboardSeconds(null, 89_600)).toBe(0);
  });
});

describe('the fixed texts', () => {
  it('names the project in the first prompt, or my project', () => {
    expect(firstPrompt('board_pack')).toBe(
      'Read the Quillanthorpe brief for board_pack and start on the next open task.',
    );
    expect(firstPrompt('')).toContain('brief for my project and');
  });

  it('offers seven placeholder lines with an empty one between the phases', () => {
    const lines = planPlaceholder.split('\n');
    expect(lines).toHaveLength(7);
    expect(lines[3]).toBe('');
  });
});

describe('readStorageChoice', () => {
  it.each([
    [null, 'local'],
    ['github', 'github'],
    ['cloud', 'local'],
    ['nonsense', 'local'],
  ])('stored %s starts on %s', (stored, choice) => {
    if (stored !== null) localStorage.setItem(STORAGE_KEY, stored);
    expect(readStorageChoice()).toBe(choice);
  });
});

describe('the star field', () => {
  const star = { x: 0.99, y: 0.5, z: 0.5, t: 1 };

  it('keeps stars in place and at one brightness when still', () => {
    expect(starDot(star, 0, true, 100, 100, 1)).toEqual(starDot(star, 90_000, true, 100, 100, 1));
    expect(starDot(star, 5, true, 100, 100, 1).color).toBe('rgba(220,230,255,0.4)');
  });

  it('drifts stars to the right and wraps them round when moving', () => {
    const later = starDot(star, 10_000, false, 100, 100, 2);
    expect(later.x).toBeCloseTo(1, 5);
    expect(starDot(star, 20_000, false, 100, 100, 2).x).toBeCloseTo(3, 5);
    expect(later.radius).toBeCloseTo(1.5);
  });

  it('makes 260 stars within their ranges and caps the pixel ratio at 2', () => {
    const stars = makeStars(() => 0.999);
    expect(stars).toHaveLength(260);
    expect(stars[0]?.z).toBeLessThanOrEqual(1);
    expect([pixelRatio(undefined), pixelRatio(1.5), pixelRatio(3)]).toEqual([1, 1.5, 2]);
  });
});
