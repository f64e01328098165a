import { act, fireEvent, render, screen } from '@testing-library/react';
import { MemoryRouter, Route, Routes, useNavigate } from 'react-router';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { RouteBoundary } from './App';
import { isChunkLoadError, ViewBoundary } from './ViewBoundary';

function Broken(): never {
  throw new Error('Failed to fetch dynamically imported module');
}

beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
});
afterEach(() => {
  vi.restoreAllMocks();
});

describe('ViewBoundary', () => {
  it('offers a reload for a view that failed, and shows the next route again', () => {
    const { rerender } = render(
      <ViewBoundary route="/board/a">
        <Broken />
      </ViewBoundary>,
    );
    expect(screen.getByRole('alert')).toHaveTextContent('This page could not be loaded.');
    expect(screen.getByRole('button', { name: 'Try again' })).toBeInTheDocument();
    rerender(
      <ViewBoundary route="/board/a">
        <p>same route</p>
      </ViewBoundary>,
    );
    expect(screen.getByRole('alert')).toBeInTheDocument();
    rerender(
      <ViewBoundary route="/health">
        <p>next view</p>
      </ViewBoundary>,
    );
    expect(screen.getByText('next view')).toBeInTheDocument();
  });

  it.each([
    ['Failed to fetch dynamically imported module: http://127.0.0.1/app/assets/Board.js', true],
    ['Importing a module script failed.', true],
    ['error loading dynamically imported module', true],
    ["Cannot read properties of undefined (reading 'title')", false],
  ])('tells a chunk that failed to load (%s) from a view that failed to draw', (message, chunk) => {
    expect(isChunkLoadError(new Error(message))).toBe(chunk);
  });

  it('speaks of an update only for code that did not load; a view that failed to draw is drawn again on retry', () => {
    let fail = true;
    function Flaky() {
      if (fail) throw new TypeError("Cannot read properties of undefined (reading 'title')");
      return <p>drawn</p>;
    }
    render(
      <ViewBoundary route="/board/a">
        <Flaky />
      </ViewBoundary>,
    );
    expect(screen.getByRole('alert')).toHaveTextContent('This page failed to show.');
    expect(screen.getByRole('alert')).not.toHaveTextContent('updated');
    fail = false;
    fireEvent.click(screen.getByRole('button', { name: 'Try again' }));
    expect(screen.getByText('drawn')).toBeInTheDocument();
  });
});

describe('RouteBoundary', () => {
  it('clears a failure when the route changes', () => {
    let go: (path: string) => void = () => undefined;
    function Nav() {
      go = useNavigate();
      return null;
    }
    function Crash(): never {
      throw new TypeError('boom');
    }
    render(
      <MemoryRouter initialEntries={['/board/a']}>
        <Nav />
        <RouteBoundary>
          <Routes>
            <Route path="/board/a" element={<Crash />} />
            <Route path="/health" element={<p>the other view</p>} />
          </Routes>
        </RouteBoundary>
      </MemoryRouter>,
    );
    expect(screen.getByRole('alert')).toHaveTextContent('This page failed to show.');
    act(() => go('/health'));
    expect(screen.getByText('the other view')).toBeInTheDocument();
  });
});
