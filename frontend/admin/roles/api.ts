// Roles, their permissions and assignment; permission definitions, effective sets and grants.
import { http, requireSuccess, seg, withQuery } from '@/core/api';
import { pick, pickArray } from '@/core/lib/reply';

type Id = string | number;

const base = (portfolioId: Id) => `/portfolios/${seg(portfolioId)}`;

export interface RoleBody {
  name: string;
  description: string;
  is_default: boolean;
}

export interface RoleTemplate {
  key: string;
  name: string;
  description: string;
}

export const rolesApi = {
  getRoles: (portfolioId: Id) => http.request(`${base(portfolioId)}/roles`),
  createRole: (portfolioId: Id, body: RoleBody) => http.sendJson('POST', `${base(portfolioId)}/roles`, body),
  deleteRole: (portfolioId: Id, roleId: Id) => http.request(`${base(portfolioId)}/roles/${seg(roleId)}`, { method: 'DELETE' }),
  getRolePermissions: (portfolioId: Id, roleId: Id) => http.request(`${base(portfolioId)}/roles/${seg(roleId)}/permissions`),
  setRolePermission: (portfolioId: Id, roleId: Id, key: string, allowed: boolean) =>
    http.sendJson('POST', `${base(portfolioId)}/roles/${seg(roleId)}/permissions`, { permission_key: key, allowed }),
  templates: async (portfolioId: Id): Promise<RoleTemplate[]> => {
    const reply = requireSuccess(await http.request(`${base(portfolioId)}/roles/templates`), 'Failed to load role templates');
    return pickArray<RoleTemplate>(reply, 'data.templates');
  },
  /** A new role holding what the template's job needs; its id. */
  createFromTemplate: async (portfolioId: Id, template: string, name: string): Promise<string | undefined> => {
    const reply = requireSuccess(
      await http.sendJson('POST', `${base(portfolioId)}/roles/from-template`, { template, name }),
      'Failed to create role',
    );
    const id = pick<number | string>(reply, 'data.role.id');
    return id === undefined ? undefined : String(id);
  },
  /** Every key changes in one request, or none does. */
  setRolePermissions: (portfolioId: Id, roleId: Id, keys: string[], allowed: boolean) =>
    http.sendJson('POST', `${base(portfolioId)}/roles/${seg(roleId)}/permissions/bulk`, { permission_keys: keys, allowed }),
  assignUserRole: (portfolioId: Id, userId: Id, roleId: Id) =>
    http.sendJson('POST', `${base(portfolioId)}/roles/assign`, { user_id: Number(userId), role_id: Number(roleId) }),
  clearUserRole: (portfolioId: Id, userId: Id) =>
    http.sendJson('POST', `${base(portfolioId)}/roles/clear`, { user_id: Number(userId) }),
  getPortfolioUsers: (portfolioId: Id) => http.request(`${base(portfolioId)}/users`),
  getPermissionDefinitions: (portfolioId: Id) => http.request(`${base(portfolioId)}/permissions/definitions`),
  getEffectivePermissions: (portfolioId: Id, userId?: Id) =>
    http.request(withQuery(`${base(portfolioId)}/permissions/effective`, { user_id: userId })),
  grantUserPermission: (portfolioId: Id, userId: Id, key: string, allowed: boolean) =>
    http.sendJson('POST', `${base(portfolioId)}/permissions/user/grant`, {
      user_id: Number(userId),
      permission_key: key,
      allowed,
    }),
  grantPermission: (portfolioId: Id, key: string, allowed: boolean) =>
    http.sendJson('POST', `${base(portfolioId)}/permissions/grant`, { permission_key: key, allowed }),
  grantAllPermissions: (portfolioId: Id) => http.sendJson('POST', `${base(portfolioId)}/permissions/grant-all`, {}),
};
