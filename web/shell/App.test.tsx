import { fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { FakeEventSource } from '../engine/test-support';
import { App } from './App';
import { testAdapter, testProject } from './kit/test-app';

const listed = { projects: [testProject('alpha', 'Alpha'), testProject('beta', 'Beta')] };
let answers: Record<string, unknown> = {};

describe('App', () => {
  beforeEach(() => {
    answers = {
      '/v1/health': { checks: [{ name: 'root', ok: true, detail: '/data' }] },
      '/v1/projects': listed,
      '/v1/capture': { paused: false },
      '/v1/changes': { projects: [] },
    };
    FakeEventSource.install();
    vi.stubGlobal(
      'fetch',
      vi.fn(async (address: string) => {
        const body = answers[new URL(address).pathname];
        return new Response(JSON.stringify(body ?? { error: 'not_found', message: 'No such endpoint.' }), {
          status: body ? 200 : 404,
        });
      }),
    );
    window.location.hash = '#token=qt_handed_over';
  });
  afterEach(() => {
    vi.unstubAllGlobals();
    window.location.hash = '';
  });

  it('signs in, lands on the first project and frames the routed view in the layout', async () => {
    const { container } = render(<App adapter={testAdapter({ loadToken: async () => 'qt_handed_over' })} />);
    expect(screen.getByText('Connecting to the engine…')).toBeInTheDocument();
    // The view is its own chunk; under a loaded test run it can take a while to arrive.
    expect(
      await screen.findByRole('heading', { name: 'Cluster: every project as a star system' }, { timeout: 5000 }),
    ).toBeInTheDocument();
    await waitFor(() => expect(window.location.hash).toBe('#/cluster/alpha'));
    expect(screen.getByRole('navigation', { name: 'Main' })).toBeInTheDocument();
    // The toasts come last, above everything of the page.
    expect(container.lastElementChild).toHaveClass('toast-host');
  });

  it('sends a first start to the onboarding without showing the layout or counting a visit', async () => {
    answers['/v1/projects'] = { projects: [] };
    render(<App adapter={testAdapter({ loadToken: async () => 'qt_handed_over' })} />);
    expect(await screen.findByRole('heading', { name: /Set up your first project/ }, { timeout: 5000 })).toBeInTheDocument();
    expect(window.location.hash).toBe('#/welcome');
    expect(screen.queryByRole('navigation')).toBeNull();
    expect(localStorage.getItem('quillanthorpe.lastLaunch')).toBeNull();
  });

  it('asks what changed once per stay, not again on coming back from "New project"', async () => {
    localStorage.setItem('quillanthorpe.lastLaunch', '2026-01-01T08:00:00.000Z');
    render(<App adapter={testAdapter({ loadToken: async () => 'qt_handed_over' })} />);
    const newProject = await screen.findByRole('button', { name: 'New project' }, { timeout: 5000 });
    const changes = () => vi.mocked(fetch).mock.calls.filter(([address]) => String(address).includes('/v1/changes'));
    await waitFor(() => expect(changes()).toHaveLength(1));
    fireEvent.click(newProject);
    fireEvent.click(await screen.findByRole('button', { name: 'Back to my projects' }, { timeout: 5000 }));
    await screen.findByRole('navigation', { name: 'Main' });
    await waitFor(() => expect(window.location.hash).toMatch(/^#\/cluster/));
    expect(changes()).toHaveLength(1);
  });

  it('shows the sign-in card without any token, and no layout', async () => {
    render(<App adapter={testAdapter({ loadToken: async () => null })} />);
    expect(await screen.findByText('Open Velmo Quillanthorpe from the Start menu')).toBeInTheDocument();
    expect(screen.queryByRole('navigation')).toBeNull();
    expect(fetch).not.toHaveBeenCalled();
  });
});
