// Pure rules of the role and permission views: keys, groups, role permission lists.
import { isObject, pick, pickArray } from '@/core/lib/reply';

export interface PermissionDefinition {
  key?: string;
  controller?: string;
  method?: string;
  description?: string;
}

export interface Role {
  id: number | string;
  name: string;
  description?: string;
  is_default?: boolean | number;
  base_role?: string;
  is_system?: boolean;
}

export interface PortfolioUser {
  id: number | string;
  first_name?: string;
  last_name?: string;
  email?: string;
}

export interface PermissionGroup {
  name: string;
  label: string;
  definitions: PermissionDefinition[];
}

/** `key`, else controller.method; '' when neither is there. */
export function definitionKey(d: PermissionDefinition): string {
  if (d.key) return d.key;
  if (d.controller && d.method) return `${d.controller}.${d.method}`;
  return '';
}

export function groupName(d: PermissionDefinition): string {
  if (d.controller) return d.controller;
  const key = d.key ?? '';
  const dot = key.indexOf('.');
  return dot > 0 ? key.slice(0, dot) : 'Other';
}

export const groupLabel = (name: string) => name.replace(/controller$/i, '') || name;

/** Definitions by group, groups sorted by name. */
export function groupDefinitions(definitions: PermissionDefinition[]): PermissionGroup[] {
  const groups = new Map<string, PermissionDefinition[]>();
  for (const d of definitions) {
    const name = groupName(d);
    groups.set(name, [...(groups.get(name) ?? []), d]);
  }
  return [...groups.entries()]
    .sort(([a], [b]) => a.localeCompare(b))
    .map(([name, list]) => ({ name, label: groupLabel(name), definitions: list }));
}

/** Keeps definitions whose key or description holds the text, in any letter case. */
export function searchDefinitions(definitions: PermissionDefinition[], text: string): PermissionDefinition[] {
  const needle = text.trim().toLowerCase();
  if (!needle) return definitions;
  return definitions.filter(
    (d) => definitionKey(d).toLowerCase().includes(needle) || (d.description ?? '').toLowerCase().includes(needle),
  );
}

const isAllowedFlag = (value: unknown) => value === 1 || value === true || value === '1' || value === 'true';

/** The allowed keys of a role permission list: texts as they are, objects whose `allowed` is set. */
export function allowedRoleKeys(reply: unknown): string[] {
  const entries = pickArray<unknown>(
    reply,
    'data.items',
    'message.items',
    'items',
    'data.permissions',
    'message.permissions',
    'permissions',
  );
  const keys: string[] = [];
  for (const entry of entries) {
    if (typeof entry === 'string') keys.push(entry);
    else if (isObject(entry) && isAllowedFlag(entry.allowed)) {
      const key = definitionKey(entry as PermissionDefinition);
      if (key) keys.push(key);
    }
  }
  return keys;
}

export function userDisplayName(user: PortfolioUser): string {
  return `${user.first_name ?? ''} ${user.last_name ?? ''}`.trim() || user.email || `User #${user.id}`;
}

export const readDefinitions = (reply: unknown) => pickArray<PermissionDefinition>(reply, 'message.items', 'data.items', 'items');
export const readEffectiveKeys = (reply: unknown) =>
  pickArray<string>(reply, 'message.permissions', 'data.permissions', 'permissions');
export const readRoles = (reply: unknown) =>
  pickArray<Role>(reply, 'data.roles', 'message.roles', 'items', 'message.items', 'data.items');
export const readUsers = (reply: unknown) =>
  pickArray<PortfolioUser>(reply, 'data.users', 'message.users', 'data.items', 'message.items', 'items', 'message');

/** The new role's id from a create reply. */
export function createdRoleId(reply: unknown): string | undefined {
  const source = pick(reply, 'data', 'message') ?? reply;
  const id = pick(source, 'role.id', 'id');
  return id === undefined ? undefined : String(id);
}

/** A selected user from the address or storage: a positive whole number, else none. */
export function positiveId(value: string | null | undefined): string | undefined {
  return value && /^\d+$/.test(value) && Number(value) > 0 ? value : undefined;
}

/** The shown set after the service accepted `allowed` for every one of `keys`. */
export function withKeys(current: Set<string>, keys: string[], allowed: boolean): Set<string> {
  const next = new Set(current);
  for (const key of keys) {
    if (allowed) next.add(key);
    else next.delete(key);
  }
  return next;
}
