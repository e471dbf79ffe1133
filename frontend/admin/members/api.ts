// Members, invitations and the public acceptance of an invitation.
import { http, requireSuccess, seg, withQuery } from '@/core/api';
import { pickObject } from '@/core/lib/reply';

type Id = string | number;

export interface AcceptBody {
  token: string;
  first_name?: string;
  last_name?: string;
  password?: string;
}

const base = (portfolioId: Id) => `/portfolios/${seg(portfolioId)}`;
// Resend and revoke name the portfolio as a query key.
const invitationAction = (portfolioId: Id, action: 'resend' | 'revoke') =>
  withQuery(`/portfolios/invitations/${action}`, { portfolio_id: portfolioId });

export interface OwnershipTransfer {
  id: number;
  from_user_id: number;
  from_name: string;
  to_user_id: number;
  to_name: string;
  giver_stays_as: 'owner' | 'admin';
  created_at: string;
}

const transferPath = (portfolioId: Id) => `${base(portfolioId)}/ownership-transfer`;

export const ownershipApi = {
  pending: async (portfolioId: Id): Promise<OwnershipTransfer | null> => {
    const reply = requireSuccess(await http.request(transferPath(portfolioId)), 'Failed to load the ownership offer');
    return pickObject<OwnershipTransfer>(reply, 'data.transfer') ?? null;
  },
  offer: async (portfolioId: Id, userId: Id, giverStaysAs: 'owner' | 'admin'): Promise<void> => {
    requireSuccess(
      await http.sendJson('POST', transferPath(portfolioId), { user_id: Number(userId), giver_stays_as: giverStaysAs }),
      'Failed to offer the ownership',
    );
  },
  accept: async (portfolioId: Id): Promise<void> => {
    requireSuccess(await http.sendJson('POST', `${transferPath(portfolioId)}/accept`, {}), 'Failed to accept the ownership');
  },
  decline: async (portfolioId: Id): Promise<void> => {
    requireSuccess(await http.sendJson('POST', `${transferPath(portfolioId)}/decline`, {}), 'Failed to close the offer');
  },
};

export const membersApi = {
  getPortfolioUsers: (portfolioId: Id) => http.request(`${base(portfolioId)}/users`),
  updatePortfolioUserRole: (portfolioId: Id, userId: Id, roleId: Id) =>
    http.sendJson('PATCH', `${base(portfolioId)}/users/${seg(userId)}`, { role_id: Number(roleId) }),
  removePortfolioUser: (portfolioId: Id, userId: Id) =>
    http.request(`${base(portfolioId)}/users/${seg(userId)}`, { method: 'DELETE' }),
  getPortfolioInvitations: (portfolioId: Id) => http.request(`${base(portfolioId)}/invitations`),
  inviteUserToPortfolio: (portfolioId: Id, email: string, roleId?: Id) =>
    http.sendJson('POST', `${base(portfolioId)}/invite`, roleId ? { email, role_id: Number(roleId) } : { email }),
  resendInvitation: (portfolioId: Id, invitationId: Id) =>
    http.sendJson('POST', invitationAction(portfolioId, 'resend'), { invitation_id: Number(invitationId) }),
  revokeInvitation: (portfolioId: Id, invitationId: Id) =>
    http.sendJson('POST', invitationAction(portfolioId, 'revoke'), { invitation_id: Number(invitationId) }),
  getRoles: (portfolioId: Id) => http.request(`${base(portfolioId)}/roles`),
  /** The keys the signed-in member holds: what the view lets them try. */
  getMyPermissions: (portfolioId: Id) => http.request(`${base(portfolioId)}/permissions/effective`),
  /** Signed out, a 401 means "this address has an account: sign in first", not an expired session. */
  acceptInvitation: (body: AcceptBody, signedIn: boolean) =>
    http.request('/portfolios/invitations/accept', { method: 'POST', body: JSON.stringify(body), noRenewal: !signedIn }),
};
