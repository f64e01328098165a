import '@testing-library/jest-dom/vitest';
import { cleanup } from '@testing-library/react';
import { afterEach } from 'vitest';
import { installCanvasStubs, setWebgl2Available } from './canvas';

installCanvasStubs();

/** jsdom has no layout, so no size observer: this one never reports; a test that needs sizes stubs its own. */
class QuietResizeObserver implements ResizeObserver {
  observe(): void {}
  unobserve(): void {}
  disconnect(): void {}
}

if (typeof globalThis.ResizeObserver === 'undefined') globalThis.ResizeObserver = QuietResizeObserver;

afterEach(() => {
  cleanup();
  localStorage.clear();
  sessionStorage.clear();
  setWebgl2Available(false);
});
