// Readable words for the kinds of account events, and the one line that says what happened.
import { isObject } from '@/core/lib/reply';
import type { AccountEvent } from './api';

export const EVENT_KINDS: [string, string][] = [
  ['signed_in', 'Signed in'],
  ['sign_in_failed', 'Failed sign-in'],
  ['two_factor_enabled', 'Two-factor turned on'],
  ['two_factor_disabled', 'Two-factor turned off'],
  ['password_changed', 'Password changed'],
  ['password_set', 'Password set'],
  ['password_reset', 'Password reset'],
  ['email_verified', 'E-mail confirmed'],
  ['email_changed', 'E-mail changed'],
  ['member_invited', 'Member invited'],
  ['member_joined', 'Member joined'],
  ['member_removed', 'Member removed'],
  ['member_role_changed', 'Member role changed'],
  ['member_permission_changed', 'Member permission changed'],
  ['role_created', 'Role created'],
  ['role_changed', 'Role changed'],
  ['role_deleted', 'Role deleted'],
  ['role_permission_changed', 'Role permission changed'],
  ['default_permission_changed', 'Default permission changed'],
  ['ownership_offered', 'Ownership offered'],
  ['ownership_transferred', 'Ownership transferred'],
  ['business_settings_changed', 'Business settings changed'],
];

const LABELS = new Map(EVENT_KINDS);

export function kindLabel(kind: string): string {
  return LABELS.get(kind) ?? kind.replace(/_/g, ' ');
}

const text = (value: unknown) => (value === undefined || value === null ? '' : String(value));

/** What the event changed, in a few words ("Sipho Dlamini: Viewer → Editor"). */
export function eventSummary(event: AccountEvent): string {
  const d = isObject(event.detail) ? event.detail : {};
  switch (event.kind) {
    case 'signed_in':
    case 'sign_in_failed':
      return [text(d.method), text(d.address)].filter(Boolean).join(' from ');
    case 'email_changed':
      return `${text(d.from)} → ${text(d.to)}`;
    case 'member_role_changed':
      return `${text(d.member)}: ${text(d.from)} → ${text(d.to)}`;
    case 'member_invited':
      return `${text(d.email)} as ${text(d.role)}`;
    case 'member_joined':
      return `as ${text(d.role)}`;
    case 'member_removed':
      return text(d.member);
    case 'role_changed':
      return isObject(d.from) && isObject(d.to)
        ? `${text(d.from.name)} (${text(d.from.base_role)}) → ${text(d.to.name)} (${text(d.to.base_role)})`
        : text(d.role);
    case 'role_permission_changed':
    case 'member_permission_changed':
      return `${text(d.role ?? d.member)}: ${text(d.permission)} ${d.allowed ? 'allowed' : 'withheld'}`;
    case 'default_permission_changed':
      return d.permission ? `${text(d.permission)} ${d.allowed ? 'allowed' : 'withheld'}` : 'Allowed by default';
    case 'ownership_offered':
    case 'ownership_transferred':
      return [text(d.from), text(d.to)].filter(Boolean).join(' → ');
    case 'business_settings_changed':
      if (Array.isArray(d.fields)) return d.fields.map(String).join(', ').replace(/_/g, ' ');
      if ('owners_need_two_factor' in d) return d.owners_need_two_factor ? 'Owners need two-factor' : 'Two-factor optional';
      return '';
    default:
      return text(d.role ?? d.email);
  }
}
