import { render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { FakeEventSource } from '../engine/test-support';
import { App } from './App';
import { testAdapter, testProject } from './kit/test-app';

const answers: Record<string, unknown> = {
  '/v1/health': { checks: [{ name: 'root', ok: true, detail: '/data' }] },
  '/v1/projects': { projects: [testProject('alpha', 'Alpha'), testProject('beta', 'Beta')] },
  '/v1/capture': { paused: false },
};

describe('App', () => {
  beforeEach(() => {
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

  it('shows the sign-in card without any token, and no layout', async () => {
    render(<App adapter={testAdapter({ loadToken: async () => null })} />);
    expect(await screen.findByText('Open Velmo Quillanthorpe from the Start menu')).toBeInTheDocument();
    expect(screen.queryByRole('navigation')).toBeNull();
    expect(fetch).not.toHaveBeenCalled();
  });
});
