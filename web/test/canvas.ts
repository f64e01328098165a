// jsdom draws nothing: canvases get a 2D context that records nothing, and a
// WebGL 2 context only while a test says the page has one.
import { vi } from 'vitest';

let webgl2 = false;

/** Whether canvases of the following tests offer a WebGL 2 context. */
export function setWebgl2Available(available: boolean): void {
  webgl2 = available;
}

function fake2d(canvas: HTMLCanvasElement): CanvasRenderingContext2D {
  const gradient = { addColorStop: vi.fn() };
  const noop = () => undefined;
  const context = {
    canvas,
    fillStyle: '#000000',
    strokeStyle: '#000000',
    createRadialGradient: () => gradient,
    createLinearGradient: () => gradient,
    measureText: (text: string) => ({ width: text.length * 6 }),
    getImageData: (_x: number, _y: number, w: number, h: number) => ({ data: new Uint8ClampedArray(w * h * 4) }),
  } as Record<string, unknown>;
  for (const name of ['fillRect', 'clearRect', 'beginPath', 'closePath', 'arc', 'ellipse', 'roundRect', 'rect', 'fill', 'stroke', 'moveTo', 'lineTo', 'save', 'restore', 'translate', 'scale', 'rotate', 'setTransform', 'drawImage', 'fillText', 'strokeText']) {
    context[name] = noop;
  }
  return context as unknown as CanvasRenderingContext2D;
}

function fakeWebgl2(canvas: HTMLCanvasElement): WebGL2RenderingContext {
  const lose = { loseContext: vi.fn(), restoreContext: vi.fn() };
  return { canvas, getExtension: (name: string) => (name === 'WEBGL_lose_context' ? lose : null) } as unknown as WebGL2RenderingContext;
}

/** The constants of the WebGL context classes that drawing libraries read when they load. */
const GL_CONSTANTS = {
  BOOL: 0x8b56,
  BYTE: 0x1400,
  UNSIGNED_BYTE: 0x1401,
  SHORT: 0x1402,
  UNSIGNED_SHORT: 0x1403,
  INT: 0x1404,
  UNSIGNED_INT: 0x1405,
  FLOAT: 0x1406,
  TRIANGLES: 0x0004,
  LINES: 0x0001,
  POINTS: 0x0000,
  COLOR_BUFFER_BIT: 0x4000,
  DEPTH_BUFFER_BIT: 0x0100,
  FRAMEBUFFER: 0x8d40,
};

function glClass(): unknown {
  return Object.assign(class {}, GL_CONSTANTS);
}

export function installCanvasStubs(): void {
  const scope = globalThis as Record<string, unknown>;
  scope.WebGLRenderingContext ??= glClass();
  scope.WebGL2RenderingContext ??= glClass();
  Object.defineProperty(HTMLCanvasElement.prototype, 'getContext', {
    configurable: true,
    value(this: HTMLCanvasElement, kind: string) {
      if (kind === '2d') return fake2d(this);
      if (kind === 'webgl2' && webgl2) return fakeWebgl2(this);
      return null;
    },
  });
}
