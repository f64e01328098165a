import { render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { ViewBoundary } from './ViewBoundary';

function Broken(): never {
  throw new Error('Failed to fetch dynamically imported module');
}

describe('ViewBoundary', () => {
  it('offers a reload for a view that failed, and shows the next route again', () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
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
    vi.restoreAllMocks();
  });
});
