import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { askYesNo } from './askYesNo';
import { Modal } from './Modal';

async function ask(options?: Parameters<typeof askYesNo>[1]) {
  let answer: Promise<boolean> = Promise.resolve(false);
  await act(async () => {
    answer = askYesNo('Discard your changes to this file?', options);
  });
  return { answer, dialog: screen.getByRole('dialog', { name: 'Discard your changes to this file?' }) };
}

describe('askYesNo', () => {
  it.each([
    ['the yes button', (d: HTMLElement) => fireEvent.click(within(d).getByRole('button', { name: 'Discard' })), true],
    ['the no button', (d: HTMLElement) => fireEvent.click(within(d).getByRole('button', { name: 'Keep editing' })), false],
    ['Escape', () => fireEvent.keyDown(window, { key: 'Escape' }), false],
    ['the close button', (d: HTMLElement) => fireEvent.click(within(d).getByRole('button', { name: 'Close (Esc)' })), false],
  ])('answers through %s and then goes away', async (_name, act_, expected) => {
    const { answer, dialog } = await ask({ yes: 'Discard', no: 'Keep editing' });
    act(() => act_(dialog));
    await expect(answer).resolves.toBe(expected);
    await act(async () => undefined);
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('focuses the no answer first and gives back the focus it took', async () => {
    render(<button>before</button>);
    const before = screen.getByRole('button', { name: 'before' });
    before.focus();
    const { answer, dialog } = await ask();
    expect(within(dialog).getByRole('button', { name: 'No' })).toHaveFocus();
    act(() => fireEvent.click(within(dialog).getByRole('button', { name: 'Yes' })));
    await answer;
    await act(async () => undefined);
    expect(before).toHaveFocus();
  });
});

describe('Modal first focus', () => {
  it('skips disabled controls', () => {
    render(
      <Modal title="Pick" onClose={() => undefined}>
        <button disabled>Save</button>
        <fieldset disabled>
          <input aria-label="inside a disabled set" />
        </fieldset>
        <button>Cancel</button>
      </Modal>,
    );
    expect(screen.getByRole('button', { name: 'Cancel' })).toHaveFocus();
  });
});
