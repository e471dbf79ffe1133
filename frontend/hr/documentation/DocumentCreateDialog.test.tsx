// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, configure, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { ApiError } from '@/core/api/http';

configure({ asyncUtilTimeout: 10_000 });

const generate = vi.fn();
const createPolicy = vi.fn();
const toast = vi.fn();
vi.mock('../api', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../api')>()),
  draftingApi: { generate: (...args: unknown[]) => generate(...args) },
  templatesApi: { list: async () => [] },
}));
vi.mock('../documentationApi', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../documentationApi')>()),
  policiesApi: { create: (...args: unknown[]) => createPolicy(...args) },
}));
vi.mock('@/core/auth/AuthState', () => ({ useAuth: () => ({ currentPortfolio: { id: 9, name: 'Acme (Pty) Ltd' } }) }));
vi.mock('@/core/lib/toast', () => ({ toast: (options: unknown) => toast(options) }));

const { default: DocumentCreateDialog } = await import('./DocumentCreateDialog');

// Employee 7's number is "3", which is also employee 3's record id.
const employees = [
  { id: 3, employee_number: 'EMP-0003', first_name: 'Sipho', last_name: 'Dlamini' },
  { id: 7, employee_number: '3', first_name: 'Thandi', last_name: 'Mokoena', position: 'Cashier' },
];

afterEach(() => {
  cleanup();
  generate.mockReset();
  createPolicy.mockReset();
  toast.mockReset();
});

async function draftWarningLetter(onCreated = vi.fn(), onClose = vi.fn()) {
  const user = userEvent.setup();
  render(<DocumentCreateDialog open employees={employees} company={{}} onClose={onClose} onCreated={onCreated} />);
  await user.selectOptions(screen.getByLabelText('Select Employee *'), '7');
  await user.click(screen.getByRole('button', { name: 'Next: Choose Method →' }));
  await user.selectOptions(screen.getByLabelText('Document Type'), 'warning_letter');
  await user.type(screen.getByLabelText('Extra Details (Optional)'), 'extra_context: late three times');
  generate.mockResolvedValue({ content: '[Company Letterhead]\n\nDear Thandi', tokens: '42' });
  await user.click(screen.getByRole('button', { name: 'Generate with AI' }));
  await screen.findByLabelText('Document Title *');
  return user;
}

describe('DocumentCreateDialog', () => {
  it('drafts for the employee chosen by record id and issues the document to that id', async () => {
    const onCreated = vi.fn();
    const user = await draftWarningLetter(onCreated);
    expect(generate).toHaveBeenCalledWith({
      document_type: 'warning_letter',
      employee: expect.objectContaining({ first_name: 'Thandi', position: 'Cashier', employee_id: '3' }),
      additional_details: { extra_context: 'late three times', company_name: 'Acme (Pty) Ltd' },
    });
    expect(toast).toHaveBeenCalledWith({ title: 'Document generated!', description: 'Tokens used: 42' });
    expect((screen.getByLabelText('Document Title *') as HTMLInputElement).value).toBe('Warning Letter - Thandi Mokoena');
    await user.click(screen.getByRole('button', { name: 'Next: Review →' }));
    expect(screen.getByText('warning_letter')).toBeTruthy();
    expect(screen.getByText('Acme (Pty) Ltd')).toBeTruthy();

    createPolicy.mockResolvedValue({ success: true });
    await user.click(screen.getByRole('button', { name: 'Create Document' }));
    expect(createPolicy).toHaveBeenCalledWith(9, {
      employee_id: 7,
      template_id: null,
      policy_type: 'warning_letter',
      title: 'Warning Letter - Thandi Mokoena',
      body_html: '<p>Acme (Pty) Ltd</p>\n<p>Dear Thandi</p>',
    });
    expect(onCreated).toHaveBeenCalled();
  });

  it('keeps the dialog and its content when the service refuses', async () => {
    const onCreated = vi.fn();
    const onClose = vi.fn();
    const user = await draftWarningLetter(onCreated, onClose);
    await user.click(screen.getByRole('button', { name: 'Next: Review →' }));
    createPolicy.mockRejectedValue(new ApiError('{"success":false,"message":"Employee not found"}', 422));
    await user.click(screen.getByRole('button', { name: 'Create Document' }));
    expect(toast).toHaveBeenLastCalledWith({ title: 'Create failed', description: 'Employee not found', variant: 'destructive' });
    expect(screen.getByRole('button', { name: 'Create Document' })).toBeTruthy();
    expect(screen.getByText('Dear Thandi')).toBeTruthy();
    expect(onCreated).not.toHaveBeenCalled();
    expect(onClose).not.toHaveBeenCalled();
  });
});
