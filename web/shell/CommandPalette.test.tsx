import { act, fireEvent, render, screen } from '@testing-library/react';
import { useState } from 'react';
import { MemoryRouter, Route, Routes, useLocation } from 'react-router';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { SearchHit } from '../engine/types';
import { CommandPalette } from './CommandPalette';
import { paletteRows } from './paletteRows';
import { ShortcutProvider, useShortcut, type Shortcut } from './kit/shortcuts';
import { AppStateFor, testAppState, testProject } from './kit/test-app';

const shortcut = (keys: string, label: string, section: string): Shortcut => ({
  id: `${section}:${keys}`,
  keys,
  label,
  section,
  global: false,
  run: vi.fn(),
});

const shortcuts = [
  shortcut('mod+k', 'Open the command palette', 'Palette'),
  shortcut('shift+t', 'Switch to the light theme', 'Actions'),
  shortcut('g c', 'Cluster', 'Go to'),
  shortcut('c', 'Copy brief', 'Brief'),
  shortcut('g h', 'Health', 'Go to'),
];
const projects = [testProject('demo', 'Demo site', { done: 3, total: 8 }), testProject('atlas', 'Atlas', {})];
const hit: SearchHit = { project: 'demo', id: 'T-1 a/b', title: 'Parser task', summary: 'Lex it', type: 'task', status: 'blocked' };

describe('paletteRows', () => {
  const rows = (query: string, hits: SearchHit[] = []) =>
    paletteRows({ query, shortcuts, projects, hits, go: vi.fn(), close: vi.fn() });

  it('with an empty query lists Go-to shortcuts, one board row per project, then actions, and no brief rows', () => {
    expect(rows('').map((r) => [r.section, r.label, r.sub ?? ''])).toEqual([
      ['Go to', 'Cluster', ''],
      ['Go to', 'Health', ''],
      ['Projects', 'Demo site: board', '3/8 plan items'],
      ['Projects', 'Atlas: board', '0/0 plan items'],
      ['Actions', 'Switch to the light theme', ''],
      ['Actions', 'Copy brief', ''],
    ]);
  });

  it('filters by label and section, slug and title, and adds brief rows and file hits with a query', () => {
    expect(rows('brief').map((r) => r.id)).toEqual(['sc:Brief:c']);
    expect(rows('DEMO', [hit]).map((r) => [r.id, r.sub, r.dot])).toEqual([
      ['pb:demo', '3/8 plan items', undefined],
      ['pf:demo', undefined, undefined],
      ['f:demo:T-1 a/b', 'demo · Lex it', 'var(--t-blocked)'],
    ]);
  });

  it('shows only the project under a file hit without a summary', () => {
    const bare: SearchHit = { ...hit, summary: '' };
    expect(rows('zzz', [bare]).map((r) => r.sub)).toEqual(['demo']);
  });

  it('closes first, then goes to the encoded file address', () => {
    const order: string[] = [];
    const [row] = paletteRows({
      query: 'zzz',
      shortcuts: [],
      projects: [],
      hits: [hit],
      go: (path) => order.push(path),
      close: () => order.push('close'),
    });
    row?.run();
    expect(order).toEqual(['close', '/file/demo/T-1%20a%2Fb']);
  });

  it('keeps only the first 60 rows in group order', () => {
    const many = Array.from({ length: 70 }, (_, i) => shortcut(`f${i}`, `Action ${i}`, 'Actions'));
    const list = paletteRows({ query: '', shortcuts: many, projects, hits: [], go: vi.fn(), close: vi.fn() });
    expect(list).toHaveLength(60);
    expect(list.slice(0, 2).map((r) => r.section)).toEqual(['Projects', 'Projects']);
    expect(list.at(-1)?.label).toBe('Action 57');
  });
});

function Where() {
  return <output data-testid="where">{useLocation().pathname}</output>;
}

function Harness({ search }: { search: (q: string) => Promise<SearchHit[]> }) {
  const [open, setOpen] = useState(false);
  useShortcut('g h', 'Health', 'Go to', vi.fn());
  useShortcut('shift+t', 'Switch to the light theme', 'Actions', vi.fn());
  const state = testAppState({ projects });
  state.api.search = search;
  return (
    <AppStateFor state={state}>
      <button onClick={() => setOpen(true)}>open palette</button>
      <CommandPalette open={open} onClose={() => setOpen(false)} />
    </AppStateFor>
  );
}

function renderPalette(search = vi.fn(async (): Promise<SearchHit[]> => [hit])) {
  render(
    <ShortcutProvider>
      <MemoryRouter initialEntries={['/']}>
        <Routes>
          <Route path="*" element={<Harness search={search} />} />
        </Routes>
        <Where />
      </MemoryRouter>
    </ShortcutProvider>,
  );
  const opener = screen.getByText('open palette');
  opener.focus();
  fireEvent.click(opener);
  act(() => {
    vi.advanceTimersByTime(20);
  });
  return { search, opener, field: screen.getByRole('combobox') };
}

describe('CommandPalette', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  const selected = () => screen.getByRole('option', { selected: true }).textContent;

  it('takes the focus, wraps the active row both ways, runs it with Enter and gives the focus back', () => {
    const { opener, field } = renderPalette();
    expect(field).toHaveFocus();
    expect(screen.getAllByRole('option').map((o) => o.textContent)).toEqual([
      'HealthGH',
      'Demo site: board3/8 plan items',
      'Atlas: board0/0 plan items',
      'Switch to the light themeShift+T',
    ]);
    expect(selected()).toBe('HealthGH');
    fireEvent.keyDown(field, { key: 'ArrowUp' });
    expect(selected()).toBe('Switch to the light themeShift+T');
    fireEvent.keyDown(field, { key: 'ArrowDown' });
    expect(selected()).toBe('HealthGH');
    fireEvent.keyDown(field, { key: 'End' });
    fireEvent.keyDown(field, { key: 'ArrowUp' });
    expect(field).toHaveAttribute('aria-activedescendant', 'opt-2');
    fireEvent.keyDown(field, { key: 'Enter' });
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(screen.getByTestId('where').textContent).toBe('/board/atlas');
    expect(opener).toHaveFocus();
  });

  it('asks the engine once per 140 ms pause, never below 2 characters, and shows the hits as files', async () => {
    const { search, field } = renderPalette();
    fireEvent.change(field, { target: { value: 'p' } });
    act(() => {
      vi.advanceTimersByTime(500);
    });
    expect(search).not.toHaveBeenCalled();
    fireEvent.change(field, { target: { value: 'pa' } });
    act(() => {
      vi.advanceTimersByTime(139);
    });
    fireEvent.change(field, { target: { value: ' par ' } });
    act(() => {
      vi.advanceTimersByTime(139);
    });
    expect(search).not.toHaveBeenCalled();
    await act(async () => {
      vi.advanceTimersByTime(1);
    });
    expect(search).toHaveBeenCalledTimes(1);
    expect(search).toHaveBeenCalledWith('par');
    expect(screen.getByRole('option').textContent).toBe('Parser taskdemo · Lex it');
    expect(screen.getAllByRole('presentation').map((h) => h.textContent)).toEqual(['Files']);
  });

  it('shows the no-match line and survives a failed search', async () => {
    const { field } = renderPalette(vi.fn(async () => Promise.reject(new Error('down'))));
    fireEvent.change(field, { target: { value: 'qqq' } });
    await act(async () => {
      vi.advanceTimersByTime(200);
    });
    expect(screen.queryAllByRole('option')).toHaveLength(0);
    expect(screen.getByRole('listbox').textContent).toBe('No matches. Try a file title, a project name or "board".');
    fireEvent.keyDown(field, { key: 'ArrowDown' });
    fireEvent.keyDown(field, { key: 'Enter' });
    fireEvent.keyDown(field, { key: 'Escape' });
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('closes on a press on the backdrop but not on the panel', () => {
    renderPalette();
    fireEvent.mouseDown(screen.getByRole('dialog'));
    expect(screen.getByRole('dialog')).toBeInTheDocument();
    fireEvent.mouseDown(screen.getByRole('dialog').parentElement as HTMLElement);
    expect(screen.queryByRole('dialog')).toBeNull();
  });
});
