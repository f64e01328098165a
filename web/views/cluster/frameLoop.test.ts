// When the 3D map draws: every display frame, a few a second, or not at all.
import { afterEach, beforeEach, expect, test, vi } from 'vitest';
import { FrameLoop, SLOW_FRAME_MS, type Motion } from './frameLoop';

let frames: FrameRequestCallback[] = [];
let hidden = false;

/** Runs the display frame now due. */
function displayFrame(t = performance.now()) {
  const due = frames;
  frames = [];
  for (const callback of due) callback(t);
}

beforeEach(() => {
  vi.useFakeTimers();
  frames = [];
  hidden = false;
  vi.stubGlobal('requestAnimationFrame', (callback: FrameRequestCallback) => frames.push(callback));
  vi.stubGlobal('cancelAnimationFrame', () => {
    frames = [];
  });
  vi.spyOn(document, 'hidden', 'get').mockImplementation(() => hidden);
});

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  vi.useRealTimers();
});

function loop(motions: Motion[]) {
  const drawn: boolean[] = [];
  const frameLoop = new FrameLoop((_t, consecutive) => {
    drawn.push(consecutive);
    return motions.shift() ?? 'still';
  });
  return { frameLoop, drawn };
}

test('while something moves every display frame is drawn; once nothing does, none until woken', () => {
  const { frameLoop, drawn } = loop(['moving', 'moving', 'still']);
  frameLoop.wake();
  frameLoop.wake();
  expect(frames).toHaveLength(1);
  for (let i = 0; i < 5; i++) displayFrame();
  expect(drawn).toEqual([false, true, true]);
  vi.advanceTimersByTime(10_000);
  expect(frames).toHaveLength(0);
  frameLoop.wake();
  displayFrame();
  expect(drawn).toHaveLength(4);
  frameLoop.dispose();
});

test('slow motion draws after a pause within the bounds, not every display frame', () => {
  const { frameLoop, drawn } = loop(['slow', 'slow', 'still']);
  frameLoop.wake();
  displayFrame();
  expect(frames).toHaveLength(0);
  vi.advanceTimersByTime(SLOW_FRAME_MS.min - 1);
  expect(frames).toHaveLength(0);
  vi.advanceTimersByTime(SLOW_FRAME_MS.max);
  expect(frames).toHaveLength(1);
  displayFrame();
  expect(drawn).toEqual([false, false]);
  frameLoop.dispose();
});

test('a hidden page draws nothing, and draws again once it is shown', () => {
  const { frameLoop, drawn } = loop(['moving', 'moving']);
  frameLoop.wake();
  displayFrame();
  hidden = true;
  displayFrame();
  expect(frames).toHaveLength(0);
  frameLoop.wake();
  expect(frames).toHaveLength(0);
  hidden = false;
  document.dispatchEvent(new Event('visibilitychange'));
  displayFrame();
  expect(drawn).toHaveLength(3);
  frameLoop.dispose();
});

test('a change while a frame is drawn brings one more frame, not two', () => {
  let frameLoop: FrameLoop | null = null;
  let calls = 0;
  frameLoop = new FrameLoop(() => {
    calls += 1;
    if (calls === 1) frameLoop?.wake();
    return 'still';
  });
  frameLoop.wake();
  displayFrame();
  expect(frames).toHaveLength(1);
  displayFrame();
  expect(calls).toBe(2);
  expect(frames).toHaveLength(0);
  frameLoop.dispose();
});

test('after dispose nothing is drawn', () => {
  const { frameLoop, drawn } = loop(['moving']);
  frameLoop.wake();
  frameLoop.dispose();
  displayFrame();
  frameLoop.wake();
  vi.advanceTimersByTime(1000);
  expect(drawn).toEqual([]);
});
