import { fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { ApiError } from '../../engine/client';
import { EmptyState, ErrorState, SkeletonRows } from './states';

describe('ErrorState', () => {
  it.each([
    [new ApiError('engine_offline', 0, 'no answer'), 'The engine on this PC is not running. Open Velmo Quillanthorpe from the Start menu to start it again.'],
    [new ApiError('not_found', 404, 'gone'), 'This item no longer exists. Another agent may have archived or renamed it.'],
    [new ApiError('forbidden', 403, 'read only'), 'This connection has read access only.'],
    [new ApiError('rate_limited', 429, 'slow down'), 'Too many requests at once. Wait a moment and try again.'],
    [new ApiError('drive_missing', 503, 'Drive S: is not connected.'), 'Drive S: is not connected.'],
    [new ApiError('conflict', 409, 'Someone saved first.'), 'Someone saved first.'],
    [new TypeError('Failed to fetch'), 'Failed to fetch'],
  ])('%s says %j', (error, text) => {
    render(<ErrorState error={error} />);
    const alert = screen.getByRole('alert');
    expect(alert).toHaveTextContent('Something went wrong');
    expect(alert.querySelector('p')?.textContent).toBe(text);
    expect(screen.queryByRole('button')).toBeNull();
  });

  it('offers a retry when given one', () => {
    const retry = vi.fn();
    render(<ErrorState error={new Error('x')} onRetry={retry} />);
    fireEvent.click(screen.getByRole('button', { name: 'Try again' }));
    expect(retry).toHaveBeenCalledTimes(1);
  });
});

describe('placeholders', () => {
  it('EmptyState shows its title, text and action', () => {
    render(
      <EmptyState title="No tasks yet" action={<button>Add a task</button>}>
        Tasks your AIs create show up here.
      </EmptyState>,
    );
    const state = screen.getByRole('status');
    expect(state.querySelector('h2')?.textContent).toBe('No tasks yet');
    expect(state.querySelector('p')?.textContent).toBe('Tasks your AIs create show up here.');
    expect(screen.getByRole('button', { name: 'Add a task' })).toBeInTheDocument();
  });

  it.each([2, 4, 12])('SkeletonRows of %i rows draws a heading bar, then bars that get shorter and never vanish', (rows) => {
    render(<SkeletonRows rows={rows} />);
    const block = screen.getByLabelText('Loading');
    expect(block).toHaveAttribute('aria-busy', 'true');
    const bars = [...block.querySelectorAll<HTMLElement>('.skeleton')];
    expect(bars).toHaveLength(rows);
    const [heading, ...lines] = bars.map((bar) => ({ height: parseFloat(bar.style.height), width: parseFloat(bar.style.width) }));
    expect(lines.every((line) => line.height < heading!.height)).toBe(true);
    const widths = lines.map((line) => line.width);
    expect(widths).toEqual([...widths].sort((a, b) => b - a));
    expect(Math.min(...widths)).toBeGreaterThan(0);
  });
});
