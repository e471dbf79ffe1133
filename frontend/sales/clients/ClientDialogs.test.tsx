// @vitest-environment jsdom
import { useState } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { ApiError } from '@/core/api/http';
import { sampleData } from '@/core/testing/contractSamples';
import { cleanup, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';

const createClient = vi.fn();
const updateClient = vi.fn();
vi.mock('./api', async (importOriginal) => ({
  ...(await importOriginal<typeof import('./api')>()),
  clientsApi: {
    create: (...args: unknown[]) => createClient(...args),
    update: (...args: unknown[]) => updateClient(...args),
  },
}));
vi.mock('@/core/auth/AuthState', () => ({ useAuth: () => ({ currentPortfolio: { id: 9 } }) }));

const { default: ClientCreateDialog } = await import('./ClientCreateDialog');
const { default: ClientEditDialog } = await import('./ClientEditDialog');

afterEach(() => {
  cleanup();
  createClient.mockReset();
  updateClient.mockReset();
});

async function fillCreateSteps() {
  const user = userEvent.setup();
  await user.click(screen.getByRole('button', { name: 'Next Step' }));
  expect(screen.getByRole('alert').textContent).toBe('Please fill in all required fields before continuing.');
  await user.type(screen.getByLabelText('First Name'), 'Ann');
  await user.type(screen.getByLabelText('Last Name'), 'Lee');
  await user.type(screen.getByLabelText('Email Address'), 'ann@example.test');
  await user.click(screen.getByRole('button', { name: 'Next Step' }));
  await user.type(screen.getByLabelText('Company Name'), 'Lee Holdings');
  // A VAT number is ten digits starting with 4: anything else keeps the dialog on this step.
  await user.type(screen.getByLabelText('VAT Number'), '5123456789');
  await user.click(screen.getByLabelText('VAT vendor'));
  await user.click(screen.getByRole('button', { name: 'Next Step' }));
  expect(screen.getByText('A VAT number has 10 digits and starts with 4.')).toBeTruthy();
  await user.clear(screen.getByLabelText('VAT Number'));
  await user.type(screen.getByLabelText('VAT Number'), '4123456789');
  await user.click(screen.getByRole('button', { name: 'Next Step' }));
  await user.type(screen.getByLabelText('Street Address'), '1 Long St');
  await user.type(screen.getByLabelText('City'), 'Cape Town');
  await user.type(screen.getByLabelText('Province'), 'Western Cape');
  await user.type(screen.getByLabelText('Postal Code'), '8001');
  await user.click(screen.getByRole('button', { name: 'Next Step' }));
  return user;
}

describe('ClientCreateDialog', () => {
  it('sends every field, active, with South Africa as country and hands over the stored record', async () => {
    const stored = sampleData('createClient').client;
    createClient.mockResolvedValue(stored);
    const onAdd = vi.fn();
    const onClose = vi.fn();
    render(<ClientCreateDialog open onClose={onClose} onAdd={onAdd} />);
    const user = await fillCreateSteps();
    await user.click(screen.getByRole('button', { name: 'Create Client' }));

    expect(createClient).toHaveBeenCalledWith(9, {
      first_name: 'Ann',
      last_name: 'Lee',
      email: 'ann@example.test',
      phone: '',
      company: 'Lee Holdings',
      address: '1 Long St',
      city: 'Cape Town',
      state: 'Western Cape',
      zip_code: '8001',
      country: 'South Africa',
      payment_terms: 30,
      notes: '',
      tax_number: '4123456789',
      vat_vendor: true,
      is_active: true,
    });
    expect(onAdd).toHaveBeenCalledWith(stored);
    expect(onClose).toHaveBeenCalled();
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('keeps the data and shows the failure when the service refuses', async () => {
    createClient.mockRejectedValueOnce(new Error('')).mockRejectedValueOnce(new Error('Email already used'));
    const onAdd = vi.fn();
    render(<ClientCreateDialog open onClose={() => {}} onAdd={onAdd} />);
    const user = await fillCreateSteps();
    await user.click(screen.getByRole('button', { name: 'Create Client' }));
    expect(screen.getByRole('alert').textContent).toBe('Failed to create client. Please try again.');
    await user.click(screen.getByRole('button', { name: 'Create Client' }));
    expect(screen.getByRole('alert').textContent).toBe('Email already used');
    expect(onAdd).not.toHaveBeenCalled();
    expect(createClient.mock.calls[1][1]).toMatchObject({ company: 'Lee Holdings' });
  });

  it('shows a 422 refusal under its field, back on the step that holds it', async () => {
    const body = JSON.stringify({
      success: false,
      message: 'The given data was invalid.',
      errors: { email: ['The email has already been taken.'] },
    });
    createClient.mockRejectedValue(new ApiError(body, 422, body));
    render(<ClientCreateDialog open onClose={() => {}} onAdd={() => {}} />);
    const user = await fillCreateSteps();
    await user.click(screen.getByRole('button', { name: 'Create Client' }));
    expect(await screen.findByText('The email has already been taken.')).toBeTruthy();
    expect(screen.getByLabelText('Email Address')).toBeTruthy();
  });

  it('starts again at the first step with empty fields after Cancel', async () => {
    const Host = () => {
      const [open, setOpen] = useState(true);
      return (
        <>
          <button type="button" onClick={() => setOpen(true)}>
            Add Client
          </button>
          <ClientCreateDialog open={open} onClose={() => setOpen(false)} onAdd={() => {}} />
        </>
      );
    };
    render(<Host />);
    const user = await fillCreateSteps();
    await user.click(screen.getByRole('button', { name: 'Cancel' }));
    await user.click(screen.getByRole('button', { name: 'Add Client' }));
    expect(screen.getByText('Personal Information')).toBeTruthy();
    expect(screen.getByLabelText('First Name')).toHaveProperty('value', '');
  });
});

describe('ClientEditDialog', () => {
  it('starts from the client and hands over the stored record', async () => {
    updateClient.mockImplementation(async (_portfolio: number, _id: number, body: Record<string, unknown>) => ({
      ...client,
      ...body,
      company_name: body.company,
    }));
    const onUpdate = vi.fn();
    const client = {
      ...sampleData('getClient').client,
      id: 4,
      first_name: 'Bob',
      last_name: 'Smit',
      email: 'bob@x.test',
      company: 'Bobco',
      country: '',
      payment_terms: 0,
      address: 'a',
      city: 'b',
      state: 'c',
      zip_code: 'd',
    };
    render(<ClientEditDialog client={client} open onClose={() => {}} onUpdate={onUpdate} />);
    const user = userEvent.setup();
    for (let step = 1; step < 4; step += 1) await user.click(screen.getByRole('button', { name: 'Next' }));
    await user.click(screen.getByRole('button', { name: 'Update Client' }));
    expect(updateClient.mock.calls[0].slice(0, 2)).toEqual([9, 4]);
    expect(updateClient.mock.calls[0][2]).toMatchObject({ company: 'Bobco', country: 'South Africa', payment_terms: 30 });
    expect(onUpdate.mock.calls[0][0]).toMatchObject({ id: 4, company: 'Bobco', company_name: 'Bobco' });
  });
});
