import { act, fireEvent, render, screen } from '@testing-library/react';
import { useState } from 'react';
import { MemoryRouter } from 'react-router';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { AppState } from '../engine/app-state';
import type { CaptureState, ChangesReport, TimelineEntry, UpdateInfo } from '../engine/types';
import { CapturePill } from './CapturePill';
import { summarizeChanges } from './changes';
import { Modal } from './kit/Modal';
import { ShortcutProvider } from './kit/shortcuts';
import { AppStateFor, testAdapter, testAppState, testProject } from './kit/test-app';
import { FIRST_UPDATE_CHECK_MS, UpdateBanner, updateCheckIntervalMs } from './UpdateBanner';
import { WhatsNew } from './WhatsNew';

function withApp(state: AppState, node: React.ReactNode) {
  return render(
    <ShortcutProvider>
      <MemoryRouter>
        <AppStateFor state={state}>{node}</AppStateFor>
      </MemoryRouter>
    </ShortcutProvider>,
  );
}

describe('Modal', () => {
  function Opener() {
    const [open, setOpen] = useState(false);
    const [closed, setClosed] = useState(0);
    return (
      <>
        <button onClick={() => setOpen(true)}>open</button>
        <output data-testid="closed">{closed}</output>
        {open && (
          <Modal
            title="Settings"
            onClose={() => {
              setOpen(false);
              setClosed((n) => n + 1);
            }}
          >
            <a href="#x">first link</a>
            <input aria-label="name" />
            <button disabled>disabled</button>
            <button>last</button>
          </Modal>
        )}
      </>
    );
  }

  it('focuses the first field, traps Tab both ways and returns the focus on Escape', () => {
    const outside = vi.fn();
    const listener = (event: KeyboardEvent) => event.key === 'Escape' && outside();
    window.addEventListener('keydown', listener);
    render(<Opener />);
    const opener = screen.getByText('open');
    opener.focus();
    fireEvent.click(opener);
    const dialog = screen.getByRole('dialog', { name: 'Settings' });
    expect(screen.getByLabelText('name')).toHaveFocus();

    const close = screen.getByRole('button', { name: 'Close (Esc)' });
    const last = screen.getByText('last');
    last.focus();
    expect(fireEvent.keyDown(last, { key: 'Tab' })).toBe(false);
    expect(close).toHaveFocus();
    expect(fireEvent.keyDown(close, { key: 'Tab', shiftKey: true })).toBe(false);
    expect(last).toHaveFocus();
    // A Tab in the middle is left to the browser.
    screen.getByLabelText('name').focus();
    expect(fireEvent.keyDown(screen.getByLabelText('name'), { key: 'Tab' })).toBe(true);

    fireEvent.keyDown(screen.getByLabelText('name'), { key: 'Escape' });
    expect(outside).not.toHaveBeenCalled();
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(dialog).not.toBeInTheDocument();
    expect(opener).toHaveFocus();
    window.removeEventListener('keydown', listener);
  });

  it('closes on a press on the backdrop, not on the dialog', () => {
    render(<Opener />);
    fireEvent.click(screen.getByText('open'));
    fireEvent.mouseDown(screen.getByRole('dialog'));
    expect(screen.getByTestId('closed').textContent).toBe('0');
    fireEvent.mouseDown(screen.getByRole('dialog').parentElement as HTMLElement);
    expect(screen.getByTestId('closed').textContent).toBe('1');
  });
});

describe('UpdateBanner', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  const info = (version: string): UpdateInfo => ({ version, current: '1.0.0', notes: null, date: null });

  it('checks 4 s after mount, then every six hours, and "Later" holds only for that version', async () => {
    const checkUpdate = vi.fn(async (): Promise<UpdateInfo | null> => info('1.2.0'));
    withApp(testAppState({ adapter: testAdapter({ kind: 'desktop', checkUpdate, installUpdate: vi.fn() }) }), <UpdateBanner />);
    await act(async () => {
      vi.advanceTimersByTime(FIRST_UPDATE_CHECK_MS - 1);
    });
    expect(checkUpdate).not.toHaveBeenCalled();
    await act(async () => {
      vi.advanceTimersByTime(1);
    });
    expect(checkUpdate).toHaveBeenCalledTimes(1);
    expect(screen.getByRole('status').textContent).toContain('Update available: 1.2.0');

    fireEvent.click(screen.getByText('Later'));
    expect(screen.queryByText(/Update available/)).toBeNull();
    expect(sessionStorage.getItem('quillanthorpe.update_later')).toBe('1.2.0');

    await act(async () => {
      vi.advanceTimersByTime(updateCheckIntervalMs - FIRST_UPDATE_CHECK_MS - 1);
    });
    expect(checkUpdate).toHaveBeenCalledTimes(1);
    await act(async () => {
      vi.advanceTimersByTime(1);
    });
    expect(checkUpdate).toHaveBeenCalledTimes(2);
    expect(screen.queryByText(/Update available/)).toBeNull();

    checkUpdate.mockResolvedValue(info('1.3.0'));
    await act(async () => {
      vi.advanceTimersByTime(updateCheckIntervalMs);
    });
    expect(screen.getByText('1.3.0')).toBeInTheDocument();
  });

  it('shows a failed install as a bad toast and offers the button again', async () => {
    let fail: (reason: unknown) => void = () => undefined;
    const installUpdate = vi.fn(() => new Promise<void>((_, reject) => (fail = reject)));
    const state = testAppState({
      adapter: testAdapter({ kind: 'desktop', checkUpdate: async () => info('2.0.0'), installUpdate }),
    });
    withApp(state, <UpdateBanner />);
    await act(async () => {
      vi.advanceTimersByTime(FIRST_UPDATE_CHECK_MS);
    });
    fireEvent.click(screen.getByText('Install and restart'));
    expect(screen.getByText('Installing…')).toBeDisabled();
    expect(screen.getByText('Later')).toBeDisabled();
    await act(async () => fail('signature mismatch'));
    expect(state.toast).toHaveBeenCalledWith('The update did not install: signature mismatch', 'bad');
    expect(screen.getByText('Install and restart')).toBeEnabled();
  });

  it('does nothing in a plain browser', async () => {
    const { container } = withApp(testAppState(), <UpdateBanner />);
    await act(async () => {
      vi.advanceTimersByTime(updateCheckIntervalMs);
    });
    expect(container.querySelector('.update-card')).toBeNull();
  });
});

describe('CapturePill', () => {
  it('pauses for 60 minutes from the keyboard when no state is known, then shows the note', async () => {
    const state = testAppState();
    state.api.capture = vi.fn(async () => Promise.reject(new Error('offline')));
    const setCapture = vi.fn(async (): Promise<CaptureState> => ({ paused: true, until: '2026-01-01T13:05:00Z' }));
    state.api.setCapture = setCapture;
    withApp(state, <CapturePill />);
    await act(async () => {
      fireEvent.keyDown(document.body, { key: 'P', shiftKey: true });
    });
    expect(setCapture).toHaveBeenCalledWith(true, 60);
    expect(state.toast).toHaveBeenCalledWith('Capture paused for an hour. Nothing is recorded until it resumes.', 'ok');
    const note = screen.getByRole('status');
    expect(note.textContent).toMatch(/^Capture paused until \d\d:\d\dResume$/);

    setCapture.mockResolvedValue({ paused: false, until: null });
    await act(async () => fireEvent.click(screen.getByText('Resume')));
    expect(setCapture).toHaveBeenLastCalledWith(false, undefined);
    expect(state.toast).toHaveBeenLastCalledWith('Capture resumed.', 'ok');
    expect(screen.queryByRole('status')).toBeNull();
  });
});

const entry = (agent: string, event: string, text = `${agent} ${event}`): TimelineEntry => ({
  ts: '2026-01-01T10:00:00Z',
  id: 'X',
  agent,
  event,
  text,
});

describe('summarizeChanges', () => {
  it('counts, orders by finished plus decided then updates, and keeps the first three listed lines', () => {
    const report: ChangesReport = {
      projects: [
        { project: 'quiet', entries: [] },
        { project: 'edits', entries: [entry('codex', 'edit'), entry('claude_code', 'edit'), entry('codex', 'edit')] },
        {
          project: 'busy',
          entries: [
            entry('claude_code', 'done', 'one'),
            entry('codex', 'edit'),
            entry('claude_code', 'decision', 'two'),
            entry('gemini', 'blocked', 'three'),
            entry('codex', 'started', 'four'),
          ],
        },
        { project: 'tie', entries: [entry('you', 'done')] },
        { project: 'tie2', entries: [entry('you', 'done')] },
      ],
    };
    const summaries = summarizeChanges(report);
    expect(summaries.map((s) => s.project)).toEqual(['busy', 'tie', 'tie2', 'edits']);
    expect(summaries[0]).toMatchObject({ updates: 5, finished: 1, decided: 1, blocked: 1, who: ['claude_code', 'codex', 'gemini'] });
    expect(summaries[0]?.lines.map((l) => l.text)).toEqual(['one', 'two', 'three']);
    expect(summaries[3]).toMatchObject({ lines: [], who: ['codex', 'claude_code'] });
  });

  it('lists only the events that have a verb, not names that every object answers to', () => {
    const report: ChangesReport = {
      projects: [{ project: 'odd', entries: [entry('codex', 'constructor', 'x'), entry('codex', 'toString', 'y')] }],
    };
    expect(summarizeChanges(report)[0]?.lines).toEqual([]);
  });
});

describe('WhatsNew', () => {
  const seven: ChangesReport = {
    projects: [
      { project: 'p1', entries: [entry('codex', 'edit'), entry('claude_code', 'edit')] },
      ...Array.from({ length: 6 }, (_, i) => ({ project: `p${i + 2}`, entries: [entry('claude_code', 'done', `task ${i}`)] })),
    ],
  };

  it('stores the visit and shows nothing on the first run', async () => {
    const state = testAppState();
    state.api.changes = vi.fn(async () => seven);
    withApp(state, <WhatsNew />);
    await act(async () => undefined);
    expect(state.api.changes).not.toHaveBeenCalled();
    expect(localStorage.getItem('quillanthorpe.lastLaunch')).toMatch(/^\d{4}-\d\d-\d\dT/);
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('with seven changed projects shows six and "And 1 more projects."', async () => {
    localStorage.setItem('quillanthorpe.lastLaunch', '2026-01-01T08:00:00.000Z');
    const state = testAppState({ projects: [testProject('p2', 'Second project')] });
    state.api.changes = vi.fn(async () => seven);
    withApp(state, <WhatsNew />);
    await act(async () => undefined);
    expect(state.api.changes).toHaveBeenCalledWith('2026-01-01T08:00:00.000Z');
    const dialog = screen.getByRole('dialog', { name: 'What changed since you were last here' });
    const sections = dialog.querySelectorAll('section');
    expect([...sections].map((s) => s.getAttribute('aria-label'))).toEqual(['Second project', 'p3', 'p4', 'p5', 'p6', 'p7']);
    expect(sections[0]?.textContent).toContain('1 updates · 1 finished · 0 decided');
    expect(sections[0]?.textContent).toContain('Claude finished: task 0');
    expect(screen.getByText('And 1 more projects.')).toBeInTheDocument();
    expect(dialog.textContent).not.toContain('Edits only');

    fireEvent.click(screen.getByLabelText('Show this when the app opens'));
    expect(localStorage.getItem('quillanthorpe.whatsNew')).toBe('off');
    fireEvent.click(screen.getByText('Got it'));
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('lists a project with only edits as "Edits only, by" its agents, and stays quiet when switched off', async () => {
    localStorage.setItem('quillanthorpe.lastLaunch', '2026-01-01T08:00:00.000Z');
    const state = testAppState();
    state.api.changes = vi.fn(async () => ({ projects: [seven.projects[0]!] }));
    const { unmount } = withApp(state, <WhatsNew />);
    await act(async () => undefined);
    expect(screen.getByText('Edits only, by Codex, Claude.')).toBeInTheDocument();
    unmount();

    localStorage.setItem('quillanthorpe.whatsNew', 'off');
    withApp(state, <WhatsNew />);
    await act(async () => undefined);
    expect(state.api.changes).toHaveBeenCalledTimes(1);
    expect(screen.queryByRole('dialog')).toBeNull();
  });
});
