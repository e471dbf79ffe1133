// What a member may do in the current business, as the service answered it: the keys they hold
// and their role. Buttons for actions outside it are hidden or disabled with the reason; the
// service refuses them either way.

export interface HeldPermissions {
  role: string;
  keys: ReadonlySet<string>;
}

export interface PermissionAnswer {
  allowed: boolean;
  /** Why not, for a disabled control's title; '' when allowed. */
  reason: string;
}

const ROLE_NAMES: Record<string, string> = { owner: 'Owner', admin: 'Admin', editor: 'Editor', viewer: 'Viewer' };

export function roleName(role: string): string {
  return ROLE_NAMES[role] ?? (role ? role[0].toUpperCase() + role.slice(1) : 'member');
}

/**
 * Unknown permissions (still loading, failed to load, no business chosen) allow: the service
 * is the judge, and a control that vanished on a slow line would be worse than a refusal.
 */
export function answer(held: HeldPermissions | null, key: string): PermissionAnswer {
  if (!held || held.role === 'owner' || held.keys.has(key)) return { allowed: true, reason: '' };
  return { allowed: false, reason: `Your role (${roleName(held.role)}) does not allow this.` };
}

export function readHeld(data: unknown): HeldPermissions | null {
  if (typeof data !== 'object' || data === null) return null;
  const record = data as { role?: unknown; permissions?: unknown };
  if (!Array.isArray(record.permissions)) return null;
  return {
    role: typeof record.role === 'string' ? record.role : '',
    keys: new Set(record.permissions.filter((k): k is string => typeof k === 'string')),
  };
}
