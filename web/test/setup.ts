import '@testing-library/jest-dom/vitest';
import { cleanup } from '@testing-library/react';
import { afterEach } from 'vitest';
import { installCanvasStubs, setWebgl2Available } from './canvas';

installCanvasStubs();

afterEach(() => {
  cleanup();
  localStorage.clear();
  sessionStorage.clear();
  setWebgl2Available(false);
});
