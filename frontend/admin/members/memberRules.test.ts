import { describe, expect, it } from 'vitest';
import { ApiError } from '@/core/api';
import {
  acceptFailure,
  acceptedPortfolioId,
  canResendOrRevoke,
  initialInviteRole,
  invitationStatus,
  invitesAnOwner,
  isOwner,
  memberName,
  readInvitations,
} from './memberRules';

const past = '2020-01-01T00:00:00Z';
const future = '2999-01-01T00:00:00Z';
const envelope = (status: number, message: string, errors: unknown = null) =>
  new ApiError(JSON.stringify({ success: false, message, data: null, errors }), status);

describe('invitation status', () => {
  it.each([
    [{ revoked_at: past, accepted_at: past, expires_at: past }, 'Revoked'],
    [{ accepted_at: past, expires_at: past }, 'Accepted'],
    [{ expires_at: past }, 'Expired'],
    [{ expires_at: future }, 'Pending'],
  ])('%o is %s', (fields, status) => {
    expect(invitationStatus({ id: 1, ...fields })).toBe(status);
  });

  it('offers resend and revoke only for invitations neither revoked nor accepted', () => {
    expect(canResendOrRevoke({ id: 1, accepted_at: past, expires_at: past })).toBe(false);
    expect(canResendOrRevoke({ id: 1, revoked_at: past })).toBe(false);
    expect(canResendOrRevoke({ id: 1, expires_at: past })).toBe(true);
  });
});

describe('members', () => {
  it('counts a global owner as the owner whatever the portfolio role', () => {
    expect(isOwner({ id: 1, global_role: 'owner', portfolio_role: 'editor' })).toBe(true);
    expect(isOwner({ id: 1, global_role: 'user', portfolio_role: 'Owner' })).toBe(true);
    expect(isOwner({ id: 1, global_role: 'user', portfolio_role: 'admin' })).toBe(false);
  });

  it('names a member by trimmed names, else a dash', () => {
    expect(memberName({ id: 1, first_name: ' Lerato ', last_name: '' })).toBe('Lerato');
    expect(memberName({ id: 1 })).toBe('—');
  });
});

describe('replies', () => {
  it('reads invitations from a list or an object holding one', () => {
    expect(readInvitations({ success: true, data: [{ id: 1 }] })).toEqual([{ id: 1 }]);
    expect(readInvitations({ success: true, data: { invitations: [{ id: 2 }], total: 1 } })).toEqual([{ id: 2 }]);
    expect(readInvitations({ success: true, message: 'ok' })).toEqual([]);
  });

  it('finds the joined portfolio in any of its places', () => {
    expect(acceptedPortfolioId({ data: { portfolio_id: 7 } })).toBe('7');
    expect(acceptedPortfolioId({ message: { portfolio_id: 8 } })).toBe('8');
    expect(acceptedPortfolioId({ data: {} })).toBeUndefined();
  });
});

describe('acceptance failures', () => {
  it.each([
    [envelope(404, 'Invitation not found'), 'Invitation not found or already used.', false],
    [envelope(410, 'Invitation expired'), 'Invitation expired. Ask the admin to resend.', false],
    [envelope(409, 'Invitation already accepted'), 'Invitation already accepted.', false],
    [envelope(409, 'You are already a member of this portfolio.'), 'Already part of this portfolio.', false],
    [envelope(410, 'Invitation revoked'), 'Invitation revoked by admin.', false],
    [
      envelope(422, 'The first name field is required.', { first_name: ['required'] }),
      'Additional details required to create your account.',
      true,
    ],
    [
      envelope(401, 'An account with a@b.c already exists.'),
      'You may login first, or provide details below if you are new.',
      false,
    ],
    [envelope(409, 'This invitation was sent to x@y.z.'), 'This invitation was sent to x@y.z.', false],
    [new Error(''), 'An unexpected error occurred.', false],
  ])('%s', (error, text, needsDetails) => {
    expect(acceptFailure(error)).toEqual({ text, needsDetails });
  });
});

describe('the role an invitation starts on', () => {
  const owner = { id: 1, name: 'Owner', base_role: 'owner' };
  const admin = { id: 2, name: 'Admin', base_role: 'admin' };
  const viewer = { id: 4, name: 'Viewer', base_role: 'viewer' };
  it.each([
    ['the marked default, though the owner comes first', [owner, admin, { ...viewer, is_default: true }], 'Viewer'],
    ['a custom default marked with 1', [owner, viewer, { id: 9, name: 'Clerk', base_role: 'viewer', is_default: 1 }], 'Clerk'],
    ['Viewer when nothing is marked', [owner, admin, viewer], 'Viewer'],
    ['never the owner, even as the only marked one', [{ ...owner, is_default: true }, admin], 'Admin'],
  ])('%s', (_, roles, expected) => {
    expect(initialInviteRole(roles)?.name).toBe(expected);
  });

  it('asks for a confirmation only for an owner role', () => {
    expect(invitesAnOwner(owner)).toBe(true);
    expect(invitesAnOwner(admin)).toBe(false);
    expect(invitesAnOwner(undefined)).toBe(false);
  });
});
