import { act, fireEvent, render, screen } from '@testing-library/react';
import { useState } from 'react';
import { describe, expect, it, vi } from 'vitest';
import { formatKeys, normalizeKey, ShortcutProvider, useShortcut, useShortcutList } from './shortcuts';

const key = (key: string, extra: Partial<KeyboardEvent> = {}) =>
  ({ key, code: '', ctrlKey: false, metaKey: false, altKey: false, shiftKey: false, ...extra }) as KeyboardEvent;

describe('normalizeKey', () => {
  it.each([
    ['k with Ctrl', key('k', { ctrlKey: true }), 'mod+k'],
    ['K with Meta and Shift', key('K', { metaKey: true, shiftKey: true }), 'mod+shift+k'],
    ['Shift with t', key('T', { shiftKey: true, code: 'KeyT' }), 'shift+t'],
    ['Shift with the 2 key on a US layout', key('@', { shiftKey: true, code: 'Digit2' }), 'shift+2'],
    ['Shift with the 2 key on a French layout', key('é', { shiftKey: true, code: 'Digit2' }), 'shift+2'],
    ['Shift with the slash key', key('?', { shiftKey: true, code: 'Slash' }), '?'],
    ['Shift with [', key('{', { shiftKey: true, code: 'BracketLeft' }), '{'],
    ['the right arrow', key('ArrowRight'), 'right'],
    ['the left arrow', key('ArrowLeft'), 'left'],
    ['the up arrow', key('ArrowUp'), 'up'],
    ['the down arrow', key('ArrowDown'), 'down'],
    ['Alt with the right arrow', key('ArrowRight', { altKey: true }), 'alt+right'],
    ['Shift with Enter', key('Enter', { shiftKey: true }), 'shift+enter'],
    ['the space bar', key(' ', { code: 'Space' }), 'space'],
    ['Escape', key('Escape'), 'escape'],
    ['a key event without a key', key(undefined as unknown as string), ''],
  ])('%s gives %s', (_, event, combo) => expect(normalizeKey(event)).toBe(combo));
});

describe('formatKeys', () => {
  it.each([
    ['mod+k', false, ['Ctrl+K']],
    ['mod+k', true, ['⌘+K']],
    ['g c', false, ['G', 'C']],
    ['shift+2', false, ['Shift+2']],
    ['alt+right', false, ['Alt+Right']],
    ['escape', false, ['Esc']],
    ['enter', false, ['Enter']],
    ['space', false, ['Space']],
    ['?', false, ['?']],
  ])('%s (mac %s) shows %j', (keys, mac, texts) => expect(formatKeys(keys, mac)).toEqual(texts));
});

function Register({ keys, label = keys, section = 'Go to', run, global }: { keys: string; label?: string; section?: string; run: () => void; global?: boolean }) {
  useShortcut(keys, label, section, run, { global });
  return null;
}

function Listing() {
  const list = useShortcutList();
  return <output data-testid="list">{list.map((s) => `${s.id}=${s.label}`).join('|')}</output>;
}

function setup(children: React.ReactNode) {
  let time = 1_000_000;
  const clock = { advance: (ms: number) => (time += ms) };
  const utils = render(
    <ShortcutProvider now={() => time}>
      {children}
      <input aria-label="field" />
      <div contentEditable suppressContentEditableWarning aria-label="editor">
        <span>text</span>
      </div>
      <Listing />
    </ShortcutProvider>,
  );
  return { ...utils, clock };
}

const press = (k: string, init: KeyboardEventInit = {}, target: Element = document.body) =>
  fireEvent.keyDown(target, { key: k, ...init });

describe('the key listener', () => {
  it('runs a sequence within 1,200 ms and not after it', () => {
    const cluster = vi.fn();
    const copy = vi.fn();
    const { clock } = setup(
      <>
        <Register keys="g c" run={cluster} />
        <Register keys="c" section="Brief" run={copy} />
      </>,
    );
    press('g');
    clock.advance(1199);
    press('c');
    expect(cluster).toHaveBeenCalledTimes(1);
    expect(copy).not.toHaveBeenCalled();

    press('g');
    clock.advance(1200);
    press('c');
    expect(cluster).toHaveBeenCalledTimes(1);
    expect(copy).toHaveBeenCalledTimes(1);
  });

  it('keeps g pending after g g, so g g c still runs the sequence', () => {
    const cluster = vi.fn();
    setup(<Register keys="g c" run={cluster} />);
    press('g');
    press('g');
    press('c');
    expect(cluster).toHaveBeenCalledTimes(1);
  });

  it('while typing runs only global shortcuts and never sequences', () => {
    const palette = vi.fn();
    const sheet = vi.fn();
    const cluster = vi.fn();
    setup(
      <>
        <Register keys="mod+k" section="Palette" run={palette} global />
        <Register keys="?" section="Palette" run={sheet} />
        <Register keys="g c" run={cluster} />
      </>,
    );
    const field = screen.getByLabelText('field');
    const editor = screen.getByText('text');
    for (const target of [field, editor]) {
      press('?', { shiftKey: true, code: 'Slash' }, target);
      press('g', {}, target);
      press('c', {}, target);
      expect(press('k', { ctrlKey: true }, target)).toBe(false); // default prevented
    }
    expect(palette).toHaveBeenCalledTimes(2);
    expect(sheet).not.toHaveBeenCalled();
    expect(cluster).not.toHaveBeenCalled();
  });

  it('ignores key presses whose default action was already prevented', () => {
    const sheet = vi.fn();
    setup(<Register keys="?" section="Palette" run={sheet} />);
    const event = new KeyboardEvent('keydown', { key: '?', shiftKey: true, bubbles: true, cancelable: true });
    event.preventDefault();
    document.body.dispatchEvent(event);
    expect(sheet).not.toHaveBeenCalled();
    press('?', { shiftKey: true });
    expect(sheet).toHaveBeenCalledTimes(1);
  });

  it('matches Shift with a digit by its position and Alt with an arrow', () => {
    const two = vi.fn();
    const next = vi.fn();
    setup(
      <>
        <Register keys="shift+2" section="Cluster" run={two} />
        <Register keys="alt+right" section="Cluster" run={next} />
      </>,
    );
    press('"', { shiftKey: true, code: 'Digit2' });
    press('ArrowRight', { altKey: true });
    expect(two).toHaveBeenCalledTimes(1);
    expect(next).toHaveBeenCalledTimes(1);
  });
});

describe('the registry', () => {
  it('keeps one entry per section and keys, the later one; removing the earlier then removes nothing', () => {
    const first = vi.fn();
    const second = vi.fn();
    function Toggle() {
      const [showFirst, setShowFirst] = useState(true);
      return (
        <>
          {showFirst && <Register keys="x" label="first" section="Actions" run={first} />}
          <Register keys="x" label="second" section="Actions" run={second} />
          <button onClick={() => setShowFirst(false)}>drop first</button>
        </>
      );
    }
    setup(<Toggle />);
    expect(screen.getByTestId('list').textContent).toBe('Actions:x=second');
    fireEvent.click(screen.getByText('drop first'));
    expect(screen.getByTestId('list').textContent).toBe('Actions:x=second');
    press('x');
    expect(first).not.toHaveBeenCalled();
    expect(second).toHaveBeenCalledTimes(1);
  });

  it('registers again at the end when the label changes, and always calls the latest run', () => {
    const calls: string[] = [];
    function Changing() {
      const [n, setN] = useState(0);
      useShortcut('shift+t', n === 0 ? 'Switch to the light theme' : 'Switch to the dark theme', 'Actions', () => calls.push(`theme ${n}`));
      useShortcut('shift+m', 'Reduce motion', 'Actions', () => calls.push(`motion ${n}`));
      return <button onClick={() => setN((v) => v + 1)}>bump</button>;
    }
    setup(<Changing />);
    expect(screen.getByTestId('list').textContent).toBe('Actions:shift+t=Switch to the light theme|Actions:shift+m=Reduce motion');
    fireEvent.click(screen.getByText('bump'));
    expect(screen.getByTestId('list').textContent).toBe('Actions:shift+m=Reduce motion|Actions:shift+t=Switch to the dark theme');
    press('M', { shiftKey: true });
    press('T', { shiftKey: true });
    expect(calls).toEqual(['motion 1', 'theme 1']);
  });

  it('calls the run of the latest render even before its effects have run', async () => {
    // A key pressed right after the board rendered new data must see that data, not the data before it.
    const calls: number[] = [];
    let bump = () => undefined as void;
    function Counting() {
      const [n, setN] = useState(0);
      bump = () => setN((v) => v + 1);
      useShortcut('alt+right', 'Move the focused card right', 'Board', () => calls.push(n), { global: true });
      return <output data-testid="n">{n}</output>;
    }
    setup(<Counting />);
    const actEnvironment = globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean };
    const wasAct = actEnvironment.IS_REACT_ACT_ENVIRONMENT;
    actEnvironment.IS_REACT_ACT_ENVIRONMENT = false;
    try {
      // The key comes in the moment the new render is in the document, before React runs its effects.
      const pressed = new Promise<void>((resolve) => {
        const observer = new MutationObserver(() => {
          observer.disconnect();
          document.body.dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowRight', altKey: true, bubbles: true }));
          resolve();
        });
        observer.observe(screen.getByTestId('n'), { childList: true, characterData: true, subtree: true });
      });
      setTimeout(bump, 0);
      await pressed;
    } finally {
      actEnvironment.IS_REACT_ACT_ENVIRONMENT = wasAct;
    }
    expect(calls).toEqual([1]);
  });

  it('registers nothing and lists nothing outside a provider', () => {
    const run = vi.fn();
    render(
      <>
        <Register keys="q" run={run} />
        <Listing />
      </>,
    );
    act(() => {
      press('q');
    });
    expect(run).not.toHaveBeenCalled();
    expect(screen.getByTestId('list').textContent).toBe('');
  });
});
