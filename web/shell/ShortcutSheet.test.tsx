import { describe, expect, it } from 'vitest';
import { sheetSectionOrder } from './ShortcutSheet';

describe('sheetSectionOrder', () => {
  it('puts the three fixed sections first, then the rest alphabetically', () => {
    expect(sheetSectionOrder(['File', 'Actions', 'Board', 'Go to', 'Cluster', 'Palette', 'Board'])).toEqual([
      'Go to',
      'Palette',
      'Actions',
      'Board',
      'Cluster',
      'File',
    ]);
  });
});
