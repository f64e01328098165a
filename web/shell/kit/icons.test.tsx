import { render } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import * as icons from './icons';

const all = Object.entries(icons).filter(([name]) => name.startsWith('Icon'));

describe('the icon set', () => {
  it('draws every icon in one 24 by 24 box at the size asked for, stroked at 1.6 throughout and hidden from assistive technology', () => {
    expect(all.length).toBeGreaterThan(0);
    for (const [name, Icon] of all) {
      const { container, unmount } = render(<Icon size={15} />);
      const svg = container.querySelector('svg');
      expect(svg?.getAttribute('viewBox'), name).toBe('0 0 24 24');
      expect([svg?.getAttribute('width'), svg?.getAttribute('height')], name).toEqual(['15', '15']);
      expect(svg?.getAttribute('aria-hidden'), name).toBe('true');
      expect(svg?.getAttribute('stroke-width'), name).toBe('1.6');
      // No part of a picture draws with a stroke of its own width.
      expect([...container.querySelectorAll('svg *[stroke-width]')].map((el) => el.getAttribute('stroke-width')), name).toEqual([]);
      unmount();
    }
  });
});
