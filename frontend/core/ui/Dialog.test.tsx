// @vitest-environment jsdom
import { useState } from 'react';
import { afterEach, describe, expect, it } from 'vitest';
import { cleanup, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { Dialog } from './Dialog';

afterEach(cleanup);

function Opener() {
  const [open, setOpen] = useState(false);
  return (
    <>
      <button type="button" onClick={() => setOpen(true)}>
        New Project
      </button>
      <Dialog open={open} onOpenChange={setOpen} title="Create New Project">
        <input aria-label="Name" />
        <button type="button" onClick={() => setOpen(false)}>
          Cancel
        </button>
      </Dialog>
    </>
  );
}

describe('Dialog', () => {
  it.each([
    ['Escape', '{Escape}'],
    ['its own button', null],
  ])('keeps focus inside while open and hands it back to the button that opened it on %s', async (_how, keys) => {
    render(<Opener />);
    const user = userEvent.setup();
    await user.tab();
    const opener = screen.getByRole('button', { name: 'New Project' });
    expect(document.activeElement).toBe(opener);
    await user.keyboard('{Enter}');
    const dialog = await screen.findByRole('dialog', { name: 'Create New Project' });
    for (let i = 0; i < 5; i++) {
      await user.tab();
      expect(dialog.contains(document.activeElement)).toBe(true);
    }
    if (keys) await user.keyboard(keys);
    else await user.click(screen.getByRole('button', { name: 'Cancel' }));
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(document.activeElement).toBe(opener);
  });
});
