// @vitest-environment jsdom
import { useState } from 'react';
import { afterEach, describe, expect, it } from 'vitest';
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import PortfolioCreateDialog from './PortfolioCreateDialog';

afterEach(cleanup);

function Host() {
  const [open, setOpen] = useState(true);
  return (
    <>
      <button type="button" onClick={() => setOpen(true)}>
        New Portfolio
      </button>
      <PortfolioCreateDialog open={open} onOpenChange={setOpen} onCreated={() => {}} />
    </>
  );
}

describe('PortfolioCreateDialog', () => {
  it('starts again at the first step with empty fields after Cancel', async () => {
    render(<Host />);
    const user = userEvent.setup();
    await user.type(screen.getByLabelText('Portfolio Name'), 'Acme');
    await user.selectOptions(screen.getByLabelText('Industry'), 'Technology');
    fireEvent.change(screen.getByLabelText('Registration Date'), { target: { value: '2024-01-02' } });
    await user.click(screen.getByRole('button', { name: 'Next Step' }));
    expect(screen.getByLabelText('Email Address')).toBeTruthy();

    await user.click(screen.getByRole('button', { name: 'Cancel' }));
    await user.click(screen.getByRole('button', { name: 'New Portfolio' }));
    expect(screen.getByLabelText('Portfolio Name')).toHaveProperty('value', '');
    expect(screen.queryByLabelText('Email Address')).toBeNull();
  });
});
