import { act, render } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { useAsync, type AsyncState } from './useAsync';

/** A load whose answers the test gives by hand, in any order. */
function deferredLoads() {
  const pending: { resolve: (value: string) => void; reject: (error: Error) => void }[] = [];
  const load = () => new Promise<string>((resolve, reject) => pending.push({ resolve, reject }));
  return { load, pending };
}

function mount(load: () => Promise<string>, dep: number) {
  const seen: AsyncState<string>[] = [];
  function Probe({ dep }: { dep: number }) {
    seen.push(useAsync(load, [dep]));
    return null;
  }
  const view = render(<Probe dep={dep} />);
  return { now: () => seen.at(-1) as AsyncState<string>, rerender: (next: number) => view.rerender(<Probe dep={next} />), view };
}

describe('useAsync', () => {
  it('loads, keeps data while reloading and through a failure', async () => {
    const { load, pending } = deferredLoads();
    const { now } = mount(load, 1);
    expect([now().data, now().error, now().loading]).toEqual([null, null, true]);
    await act(async () => pending[0]?.resolve('one'));
    expect([now().data, now().error, now().loading]).toEqual(['one', null, false]);
    act(() => now().reload());
    expect([now().data, now().loading]).toEqual(['one', true]);
    const failure = new Error('down');
    await act(async () => pending[1]?.reject(failure));
    expect([now().data, now().error, now().loading]).toEqual(['one', failure, false]);
  });

  it('drops answers overtaken by a dependency change, a reload or the unmount', async () => {
    const { load, pending } = deferredLoads();
    const { now, rerender, view } = mount(load, 1);
    rerender(2);
    await act(async () => pending[0]?.resolve('stale'));
    expect(now().data).toBeNull();
    await act(async () => pending[1]?.resolve('fresh'));
    expect(now().data).toBe('fresh');
    act(() => now().reload());
    act(() => now().reload());
    await act(async () => pending[2]?.resolve('overtaken'));
    expect(now().data).toBe('fresh');
    await act(async () => pending[3]?.resolve('last'));
    expect(now().data).toBe('last');
    act(() => now().reload());
    view.unmount();
    await act(async () => pending[4]?.resolve('after unmount'));
    expect(now().data).toBe('last');
  });

  it('drops an answer that comes after a reload was asked for, before the next load has started', async () => {
    const { load, pending } = deferredLoads();
    const { now, rerender } = mount(load, 1);
    await act(async () => pending[0]?.resolve('first'));
    rerender(2);
    // The reload is asked for from an answer of another request, as a view does after a write.
    await act(async () => {
      now().reload();
      pending[1]?.resolve('from before the write');
      // Its answer is handled before React runs the next load: act holds the render until this ends.
      for (let turn = 0; turn < 5; turn++) await Promise.resolve();
    });
    expect(now().data).toBe('first');
    await act(async () => pending[2]?.resolve('after the write'));
    expect(now().data).toBe('after the write');
  });

  it('turns a load that throws at once into an error', async () => {
    const { now } = mount(() => {
      throw new Error('sync');
    }, 1);
    await act(async () => undefined);
    expect((now().error as Error).message).toBe('sync');
  });
});
