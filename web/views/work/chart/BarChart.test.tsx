import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { BarChart } from './BarChart';
import type { ChartBar } from './chart';

const bars: ChartBar[] = [
  { key: 'a', label: '1 Mar', value: 1200, detail: [['Briefs', '3'], ['Sent', '40']] },
  { key: 'b', label: '2 Mar', value: 0, detail: [['Briefs', '0'], ['Sent', '0']] },
  { key: 'c', label: '3 Mar', value: 1, detail: [['Briefs', '1'], ['Sent', '9']] },
];

describe('BarChart', () => {
  afterEach(() => vi.unstubAllGlobals());

  it('names the real highest value and draws bars but none for 0', () => {
    const { container } = render(<BarChart title="Tokens saved per day" bars={bars} unit="tokens saved" />);
    const svg = screen.getByRole('img');
    expect(svg).toHaveAccessibleName('Tokens saved per day. Highest 1.2k tokens saved. Use the Table button for every value.');
    expect(svg.getAttribute('viewBox')).toBe('0 0 600 150');
    expect(container.querySelectorAll('path')).toHaveLength(2);
    expect(screen.getAllByTestId('bar-hit')).toHaveLength(3);
    expect(screen.getByRole('figure')).toHaveAccessibleName('Tokens saved per day');
  });

  it('shows the tooltip of a hovered bar, also one of 0, and dims the others', () => {
    const { container } = render(<BarChart title="T" bars={bars} unit="tokens saved" />);
    const hits = screen.getAllByTestId('bar-hit');
    fireEvent.mouseEnter(hits[0]!);
    const tip = screen.getByRole('status');
    expect(tip).toHaveTextContent('1 Mar1,200 tokens savedBriefs: 3Sent: 40');
    expect([...container.querySelectorAll('path')].map((p) => p.getAttribute('opacity'))).toEqual(['1', '0.45']);
    fireEvent.mouseEnter(hits[1]!);
    expect(screen.getByRole('status')).toHaveTextContent('2 Mar0 tokens saved');
    fireEvent.mouseLeave(screen.getByRole('img'));
    expect(screen.queryByRole('status')).toBeNull();
  });

  it('lists every bar in table mode, headed by the unit or "Value"', () => {
    const { rerender } = render(<BarChart title="T" bars={bars} unit="tokens saved" />);
    const toggle = screen.getByRole('button', { name: 'Table' });
    fireEvent.click(toggle);
    expect(screen.getByRole('button', { name: 'Chart' })).toHaveAttribute('aria-pressed', 'true');
    expect(screen.queryByRole('img')).toBeNull();
    const rows = screen.getAllByRole('row').map((row) => [...row.children].map((cell) => cell.textContent));
    expect(rows).toEqual([
      ['Day', 'tokens saved', 'Briefs', 'Sent'],
      ['1 Mar', '1,200', '3', '40'],
      ['2 Mar', '0', '0', '0'],
      ['3 Mar', '1', '1', '9'],
    ]);
    rerender(<BarChart title="T" bars={bars} />);
    expect(screen.getByRole('columnheader', { name: 'Value' })).toBeInTheDocument();
  });

  it('follows the measured width, never below 240, and stops observing on unmount', () => {
    let report: () => void = () => undefined;
    const disconnect = vi.fn();
    vi.stubGlobal(
      'ResizeObserver',
      class {
        constructor(callback: () => void) {
          report = callback;
        }
        observe() {}
        unobserve() {}
        disconnect = disconnect;
      },
    );
    const { unmount } = render(<BarChart title="T" bars={bars} />);
    const figure = screen.getByRole('figure');
    Object.defineProperty(figure, 'clientWidth', { configurable: true, value: 399.6 });
    act(() => report());
    expect(screen.getByRole('img').getAttribute('viewBox')).toBe('0 0 400 150');
    Object.defineProperty(figure, 'clientWidth', { configurable: true, value: 100 });
    act(() => report());
    expect(screen.getByRole('img').getAttribute('viewBox')).toBe('0 0 240 150');
    unmount();
    expect(disconnect).toHaveBeenCalled();
  });
});
