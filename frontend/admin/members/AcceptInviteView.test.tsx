// @vitest-environment jsdom
// The acceptance page: the token from the address is used as it is; a refusal asking for details
// shows the form, and the second attempt sends them with the token.
import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { MemoryRouter } from 'react-router';
import { ApiError } from '@/core/api';

vi.mock('@/core/auth/AuthState', () => ({
  useAuth: () => ({ isAuthenticated: false, acceptSignIn: vi.fn(async () => {}), refreshPortfolios: vi.fn(async () => {}) }),
}));
const acceptInvitation = vi.fn();
vi.mock('./api', () => ({ membersApi: { acceptInvitation: (...args: unknown[]) => acceptInvitation(...args) } }));

const { default: AcceptInviteView } = await import('./AcceptInviteView');

afterEach(() => {
  cleanup();
  acceptInvitation.mockReset();
});

const detailsRefusal = () =>
  new ApiError(
    JSON.stringify({
      success: false,
      message: 'The password field is required.',
      errors: { password: ['The password field is required.'] },
    }),
    422,
  );

describe('AcceptInviteView', () => {
  it('asks for account details after a 422 and sends them with the token', async () => {
    acceptInvitation.mockRejectedValueOnce(detailsRefusal()).mockResolvedValueOnce({ success: true, data: { portfolio_id: 4 } });
    render(
      <MemoryRouter initialEntries={['/accept-invite?token=abc123']}>
        <AcceptInviteView />
      </MemoryRouter>,
    );
    expect(screen.getByText(/Token detected\./)).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Accept Invitation' }));
    await screen.findByText('Additional details required to create your account.');
    expect(acceptInvitation).toHaveBeenLastCalledWith({ token: 'abc123' }, false);

    const submit = screen.getByRole('button', { name: 'Create & Accept' });
    expect((submit as HTMLButtonElement).disabled).toBe(true);
    fireEvent.change(screen.getByLabelText('First Name'), { target: { value: 'Sipho' } });
    fireEvent.change(screen.getByLabelText('Last Name'), { target: { value: 'Dlamini' } });
    fireEvent.change(screen.getByLabelText('Password'), { target: { value: 'Str0ng-pass!' } });
    fireEvent.click(submit);
    await screen.findByText('Invitation accepted! Redirecting...');
    expect(acceptInvitation).toHaveBeenLastCalledWith(
      { token: 'abc123', first_name: 'Sipho', last_name: 'Dlamini', password: 'Str0ng-pass!' },
      false,
    );
  });

  it('uses a pasted token, trimmed, when the address has none', async () => {
    acceptInvitation.mockRejectedValueOnce(new ApiError('{"success":false,"message":"Invitation revoked"}', 410));
    render(
      <MemoryRouter initialEntries={['/accept-invite']}>
        <AcceptInviteView />
      </MemoryRouter>,
    );
    expect(screen.getByText('No token provided. Paste your invitation token below.')).toBeTruthy();
    fireEvent.change(screen.getByLabelText('Invitation Token'), { target: { value: '  pasted  ' } });
    fireEvent.click(screen.getByRole('button', { name: 'Accept Invitation' }));
    await screen.findByText('Invitation revoked by admin.');
    expect(acceptInvitation).toHaveBeenLastCalledWith({ token: 'pasted' }, false);
  });
});
