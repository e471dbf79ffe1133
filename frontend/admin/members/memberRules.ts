// Pure rules of the member and invitation views.
import { ApiError, errorMessage } from '@/core/api';
import { isObject, pick, pickArray } from '@/core/lib/reply';

export interface PortfolioMember {
  id: number | string;
  first_name?: string;
  last_name?: string;
  email?: string;
  global_role?: string;
  portfolio_role?: string;
  role?: string;
  role_id?: number | string | null;
  role_name?: string;
}

export interface Invitation {
  id: number | string;
  email?: string;
  role_name?: string | null;
  role?: string | null;
  accept_url?: string;
  created_at?: string;
  expires_at?: string | null;
  accepted_at?: string | null;
  revoked_at?: string | null;
}

export interface Role {
  id: number | string;
  name: string;
  description?: string;
  is_default?: boolean | number;
  base_role?: string;
}

export type InvitationStatus = 'Revoked' | 'Accepted' | 'Expired' | 'Pending';

export function memberName(member: PortfolioMember): string {
  return `${member.first_name ?? ''} ${member.last_name ?? ''}`.trim() || '—';
}

export const shownGlobalRole = (m: PortfolioMember) => m.global_role || m.role || '—';
export const portfolioRole = (m: PortfolioMember) => m.portfolio_role || m.role || '';

export function isOwner(member: PortfolioMember): boolean {
  return shownGlobalRole(member).toLowerCase() === 'owner' || portfolioRole(member).toLowerCase() === 'owner';
}

/** First match wins: revoked, accepted, expired, else pending. */
export function invitationStatus(invitation: Invitation, now = new Date()): InvitationStatus {
  if (invitation.revoked_at) return 'Revoked';
  if (invitation.accepted_at) return 'Accepted';
  if (invitation.expires_at && new Date(invitation.expires_at).getTime() < now.getTime()) return 'Expired';
  return 'Pending';
}

export const canResendOrRevoke = (invitation: Invitation) => !invitation.revoked_at && !invitation.accepted_at;

export const invitationRole = (invitation: Invitation) => invitation.role_name || invitation.role || '—';

export function readMembers(reply: unknown): PortfolioMember[] {
  return pickArray<PortfolioMember>(reply, 'data.users', 'message.users', 'items', 'message.items', 'data.items');
}

export function readInvitations(reply: unknown): Invitation[] {
  const source = pick(reply, 'data', 'message.data', 'message') ?? reply;
  if (Array.isArray(source)) return source as Invitation[];
  return pickArray<Invitation>(source, 'invitations', 'message.invitations');
}

const isOwnerRole = (role: Role) => String(role.base_role ?? '').toLowerCase() === 'owner' || role.name.toLowerCase() === 'owner';

/**
 * The role the invitation form starts on: the one marked default, else Viewer, else the first
 * that is not an owner's. Never the owner role: making a co-owner is always a deliberate choice.
 */
export function initialInviteRole(roles: Role[]): Role | undefined {
  const candidates = roles.filter((role) => !isOwnerRole(role));
  const marked = candidates.find((role) => role.is_default === true || Number(role.is_default) === 1);
  const viewer = candidates.find((role) => String(role.base_role ?? role.name).toLowerCase() === 'viewer');
  return marked ?? viewer ?? candidates[0];
}

/** Inviting with this role needs the inviter to confirm: the person would hold the business. */
export const invitesAnOwner = (role: Role | undefined) => role !== undefined && isOwnerRole(role);

export function readRoles(reply: unknown): Role[] {
  return pickArray<Role>(reply, 'data.items', 'message.items', 'data.roles', 'roles', 'items');
}

export function readPermissionKeys(reply: unknown): string[] {
  return pickArray<string>(reply, 'message.permissions', 'data.permissions', 'permissions');
}

/** The just-made invitation of an invite or resend reply (with its one-time link). */
export function readIssuedInvitation(reply: unknown): Invitation | undefined {
  const found = pick(reply, 'data.invitation', 'message.invitation', 'invitation');
  return isObject(found) ? (found as unknown as Invitation) : undefined;
}

export function acceptedPortfolioId(reply: unknown): string | undefined {
  const id = pick(reply, 'data.portfolio_id', 'message.data.portfolio_id', 'message.portfolio_id');
  return id === undefined ? undefined : String(id);
}

export interface AcceptFailure {
  text: string;
  /** The account details are needed (or were refused). */
  needsDetails: boolean;
}

/** What the acceptance page says about a thrown failure, matched on its text in lower case. */
export function acceptFailure(error: unknown): AcceptFailure {
  const raw = error instanceof Error ? error.message : String(error ?? '');
  const text = raw.toLowerCase();
  const status = error instanceof ApiError ? error.status : 0;
  const rules: [boolean, string][] = [
    [text.includes('not found'), 'Invitation not found or already used.'],
    [text.includes('expired'), 'Invitation expired. Ask the admin to resend.'],
    [text.includes('already accepted'), 'Invitation already accepted.'],
    [text.includes('already in portfolio') || text.includes('already a member'), 'Already part of this portfolio.'],
    [text.includes('revoked'), 'Invitation revoked by admin.'],
  ];
  for (const [matches, message] of rules) if (matches) return { text: message, needsDetails: false };
  if (status === 422 || ['422', 'first_name', 'last_name', 'password'].some((word) => text.includes(word))) {
    return { text: 'Additional details required to create your account.', needsDetails: true };
  }
  if (status === 401 || text.includes('401')) {
    return { text: 'You may login first, or provide details below if you are new.', needsDetails: false };
  }
  return { text: errorMessage(error, 'An unexpected error occurred.'), needsDetails: false };
}
