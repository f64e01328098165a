import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { MemoryRouter } from 'react-router';
import { describe, expect, it, vi } from 'vitest';
import type { AppState } from '../../engine/app-state';
import { ApiError } from '../../engine/client';
import type { DoctorReport, HygieneReport } from '../../engine/types';
import { AppStateFor, testAppState, testProject } from '../../shell/kit/test-app';
import { Health } from './Health';

const projects = [testProject('alpha', 'Alpha'), testProject('beta', 'Beta')];
const allPass: DoctorReport = { ok: true, checks: [{ name: 'git', ok: true, detail: 'git version 2.39' }] };

function setup(report: HygieneReport, extra: Partial<AppState> = {}, doctor: DoctorReport = allPass) {
  const state = testAppState({ projects, ...extra });
  const api = state.api;
  api.hygiene = vi.fn(async () => report);
  api.doctor = vi.fn(async () => doctor);
  api.hygieneFix = vi.fn(async () => ({ fixed: [] }));
  api.finishTask = vi.fn(async () => ({}));
  api.archive = vi.fn(async () => ({}));
  render(
    <AppStateFor state={state}>
      <MemoryRouter initialEntries={['/health']}>
        <Health />
      </MemoryRouter>
    </AppStateFor>,
  );
  return state;
}

const flush = () => act(async () => undefined);
const projectCard = () => screen.getByRole('region', { name: 'Project checks' });
const pcCard = () => screen.getByRole('region', { name: 'This PC' });
const rows = (card: HTMLElement) => [...card.querySelectorAll('.check-row')];
const tiles = () => [...document.querySelectorAll('.tile .v')].map((v) => v.textContent);

describe('Health: the project', () => {
  it('shows all clear with zero counters and no fix button for a clean project', async () => {
    setup({});
    await flush();
    expect(tiles()).toEqual(['0', '0', '0', '0', '0']);
    expect(within(projectCard()).getByText('All clear')).toBeInTheDocument();
    expect(projectCard()).toHaveTextContent('Nothing is stale, contradictory or too long.');
    expect(within(projectCard()).queryByRole('button')).toBeNull();
  });

  it('does not call a report with only format problems all clear', async () => {
    setup({ invalid: [{ path: 'notes/x.md', rule: 'missing id' }] });
    await flush();
    expect(tiles()).toEqual(['0', '0', '0', '0', '0']);
    expect(within(projectCard()).queryByText('All clear')).toBeNull();
    expect(rows(projectCard()).map((row) => row.textContent)).toEqual(['Problem:  Format problem: notes/x.mdmissing id']);
  });

  it('gives one row per finding kind, in group order, with its tone and link', async () => {
    setup({
      contradictions: [{ a: 'D1', b: 'D2', tag: 'db', open: true, note: 'conflict D1/D2' }],
      blocked_but_done: [{ id: 'T1', plan_item: 'Ship the form' }, { id: 'T9', plan_item: '' }],
      superseded_not_archived: ['D0'],
      stale: [{ id: 'N1' }],
      oversize: [
        { id: 'BIG', tokens: 12345, severity: 'error' },
        { id: 'LONG', tokens: 4000, severity: 'warning' },
      ],
      invalid: [{ message: 'bad yaml' }],
    });
    await flush();
    const found = rows(projectCard()).map((row) => ({
      dot: row.querySelector('.light')?.className,
      what: row.querySelector('.what')?.textContent,
      links: [...row.querySelectorAll('a')].map((a) => `${a.textContent} ${a.getAttribute('href')}`),
    }));
    expect(found).toEqual([
      { dot: 'light bad', what: 'Problem:  Possible conflict: D1 and D2', links: ['Decide /file/alpha/conflict%20D1%2FD2'] },
      { dot: 'light warn', what: 'Check:  Blocked, but done in the plan: T1', links: ['Review /file/alpha/T1'] },
      { dot: 'light warn', what: 'Check:  Replaced decision still current: D0', links: [] },
      { dot: 'light warn', what: 'Check:  Out of date: N1', links: ['Review /file/alpha/N1'] },
      { dot: 'light bad', what: 'Problem:  Too long: BIG', links: ['Open /file/alpha/BIG'] },
      { dot: 'light warn', what: 'Check:  Too long: LONG', links: ['Open /file/alpha/LONG'] },
      { dot: 'light bad', what: 'Problem:  Format problem: a file', links: [] },
    ]);
    expect(projectCard()).toHaveTextContent('the conflict note is open.');
    expect(projectCard()).toHaveTextContent('PLAN.md already ticks "Ship the form", so every brief');
    expect(projectCard()).toHaveTextContent('Not updated for a while.');
    expect(projectCard()).toHaveTextContent('About 12,345 tokens.');
    expect(tiles()).toEqual(['1', '1', '2', '1', '1']);
    expect(within(projectCard()).getByRole('button', { name: 'Fix 1 safely' })).toBeEnabled();
  });

  it('finishes a task with the fixed texts, toasts and reloads', async () => {
    const state = setup({ blocked_but_done: [{ id: 'T1', plan_item: 'Ship the form' }] });
    await flush();
    fireEvent.click(screen.getByRole('button', { name: 'Finish T1' }));
    expect(screen.getByRole('button', { name: 'Finish T1' })).toHaveTextContent('Finishing…');
    await flush();
    expect(state.api.finishTask).toHaveBeenCalledWith('alpha', 'T1', {
      how_built: 'Finished from the Health screen: the plan item "Ship the form" was already ticked in PLAN.md.',
      why: 'The blocker had cleared and the work was done, but the task was never finished, so every brief kept reporting it as blocked.',
    });
    expect(state.toast).toHaveBeenCalledWith('Finished T1.', 'ok');
    expect(state.api.hygiene).toHaveBeenCalledTimes(2);
  });

  it('archives with the reason superseded, and a refusal toasts without a reload', async () => {
    const state = setup({ superseded_not_archived: ['D0'] });
    await flush();
    state.api.archive = vi.fn(async () => Promise.reject(new ApiError('forbidden', 403, 'Read access only.')));
    fireEvent.click(screen.getByRole('button', { name: 'Archive' }));
    await flush();
    expect(state.api.archive).toHaveBeenCalledWith('alpha', 'D0', 'superseded');
    expect(state.toast).toHaveBeenCalledWith('Read access only.', 'bad');
    expect(state.api.hygiene).toHaveBeenCalledTimes(1);
    expect(screen.getByRole('button', { name: 'Archive' })).toBeEnabled();
  });

  it('offers the safe bulk fix for closed conflicts and replaced decisions', async () => {
    const state = setup({
      contradictions: [
        { a: 'D1', b: 'D2', tag: 'db', open: false },
        { a: 'D3', b: 'D4', tag: 'ui', open: true },
      ],
      superseded_not_archived: ['D5', 'D6', 'D7'],
    });
    await flush();
    fireEvent.click(screen.getByRole('button', { name: 'Fix 4 safely' }));
    expect(screen.getByRole('button', { name: 'Fixing…' })).toBeDisabled();
    await flush();
    expect(state.api.hygieneFix).toHaveBeenCalledWith('alpha');
    expect(state.toast).toHaveBeenCalledWith(
      'Done. Conflict notes are open for you to decide; replaced decisions are archived.',
      'ok',
    );
  });

  it('switches project with the select, and has none with a single project', async () => {
    const state = setup({});
    await flush();
    fireEvent.change(screen.getByRole('combobox', { name: 'Project' }), { target: { value: 'beta' } });
    await flush();
    expect(state.api.hygiene).toHaveBeenLastCalledWith('beta');
    expect(within(projectCard()).getByRole('heading')).toHaveTextContent('Beta');
  });

  it('shows no select for one project and the empty state for none, with This PC in both', async () => {
    setup({}, { projects: [testProject('solo', 'Solo')] });
    await flush();
    expect(screen.queryByRole('combobox')).toBeNull();
    expect(within(projectCard()).getByRole('heading')).toHaveTextContent('Solo');
    document.body.innerHTML = '';
    setup({}, { projects: [] });
    await flush();
    expect(screen.getByRole('heading', { name: 'No project yet' })).toBeInTheDocument();
    expect(pcCard()).toBeInTheDocument();
  });

  it('shows the error with a retry when the report fails, and keeps This PC', async () => {
    const state = setup({});
    state.api.hygiene = vi.fn(async () => Promise.reject(new Error('disk gone')));
    await flush();
    fireEvent.change(screen.getByRole('combobox', { name: 'Project' }), { target: { value: 'beta' } });
    await flush();
    expect(within(projectCard()).getByRole('alert')).toHaveTextContent('disk gone');
    expect(tiles()).toEqual(['—', '—', '—', '—', '—']);
    expect(within(pcCard()).getByText('All checks pass')).toBeInTheDocument();
  });
});

describe('Health: this PC', () => {
  const failing: DoctorReport = {
    ok: false,
    checks: [
      { name: 'node', ok: true, detail: 'Node.js v20' },
      { name: 'client codex', ok: false, detail: 'Not registered', fix: 'Connect it again.' },
      { name: 'git demo', ok: false, detail: 'No history' },
    ],
  };

  it('lists failing checks first with their fix hints and counts them', async () => {
    setup({}, {}, failing);
    await flush();
    expect(within(pcCard()).getByText('2 to look at')).toHaveClass('pill', 'warn');
    expect(rows(pcCard()).map((row) => row.textContent)).toEqual([
      'Check:  AI connection · codexNot registeredConnect it again.',
      'Check:  History · demoNo history',
      'OK: Node.jsNode.js v20',
    ]);
  });

  it('fixes what it can, toasts the plural, lists what was fixed and reloads', async () => {
    const state = setup({}, {}, failing);
    await flush();
    state.api.doctor = vi.fn(async (fix?: boolean) =>
      fix ? { ...allPass, fixed: ['Repaired the config', 'Started the history of demo'] } : allPass,
    );
    fireEvent.click(screen.getByRole('button', { name: 'Fix what can be fixed' }));
    await flush();
    expect(state.api.doctor).toHaveBeenCalledWith(true);
    expect(state.toast).toHaveBeenCalledWith('Fixed 2 things.', 'ok');
    expect(pcCard()).toHaveTextContent('Just fixed: Repaired the config; Started the history of demo');
    expect(state.api.doctor).toHaveBeenLastCalledWith(false);
    expect(within(pcCard()).getByText('All checks pass')).toBeInTheDocument();
  });

  it('says nothing needed fixing and shows no list when nothing was fixed', async () => {
    const state = setup({});
    await flush();
    state.api.doctor = vi.fn(async () => ({ ...allPass, fixed: [] }));
    fireEvent.click(screen.getByRole('button', { name: 'Fix what can be fixed' }));
    await flush();
    expect(state.toast).toHaveBeenCalledWith('Nothing needed fixing.', 'ok');
    expect(pcCard()).not.toHaveTextContent('Just fixed');
  });

  it('keeps the fix button disabled until the checks are loaded', () => {
    const state = testAppState({ projects });
    state.api.hygiene = vi.fn(() => new Promise<HygieneReport>(() => undefined));
    state.api.doctor = vi.fn(() => new Promise<DoctorReport>(() => undefined));
    render(
      <AppStateFor state={state}>
        <MemoryRouter>
          <Health />
        </MemoryRouter>
      </AppStateFor>,
    );
    expect(screen.getByRole('button', { name: 'Fix what can be fixed' })).toBeDisabled();
  });
});
