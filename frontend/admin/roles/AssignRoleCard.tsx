import { useEffect, useState } from 'react';
import { Button, Card, CardContent, CardDescription, CardHeader, CardTitle, Field } from '@/core/ui';
import { Select } from '@/core/ui/Select';
import { userDisplayName, type PortfolioUser, type Role } from './permissionRules';

/** Gives a member a role, or returns them to the default role; the first user and role are preselected. */
export function AssignRoleCard({
  users,
  roles,
  usersLoading,
  rolesLoading,
  canManage,
  onAssign,
  onClear,
}: {
  users: PortfolioUser[];
  roles: Role[];
  usersLoading: boolean;
  rolesLoading: boolean;
  canManage: boolean;
  onAssign: (userId: string, roleId: string) => void;
  onClear: (userId: string) => void;
}) {
  const [assignUser, setAssignUser] = useState('');
  const [assignRole, setAssignRole] = useState('');
  useEffect(() => {
    if (!assignUser && users.length > 0) setAssignUser(String(users[0].id));
  }, [users, assignUser]);
  useEffect(() => {
    if (!assignRole && roles.length > 0) setAssignRole(String(roles[0].id));
  }, [roles, assignRole]);
  return (
    <Card>
      <CardHeader>
        <CardTitle>Assign Role to User</CardTitle>
        <CardDescription>Select a user and a role.</CardDescription>
      </CardHeader>
      <CardContent className="grid gap-4 md:grid-cols-2">
        <Field label="User" htmlFor="assign-user">
          <Select id="assign-user" value={assignUser} onChange={(e) => setAssignUser(e.target.value)}>
            <option value="" disabled>
              {usersLoading ? 'Loading users…' : 'Select user'}
            </option>
            {users.map((user) => (
              <option key={user.id} value={String(user.id)}>
                {userDisplayName(user)}
              </option>
            ))}
          </Select>
        </Field>
        <Field label="Role" htmlFor="assign-role">
          <Select id="assign-role" value={assignRole} onChange={(e) => setAssignRole(e.target.value)}>
            <option value="" disabled>
              {rolesLoading ? 'Loading roles…' : 'Select role'}
            </option>
            {roles.map((role) => (
              <option key={role.id} value={String(role.id)}>
                {role.name}
              </option>
            ))}
          </Select>
        </Field>
        <div className="flex gap-2">
          <Button disabled={!canManage || !assignUser || !assignRole} onClick={() => onAssign(assignUser, assignRole)}>
            Assign
          </Button>
          <Button variant="outline" disabled={!canManage || !assignUser} onClick={() => onClear(assignUser)}>
            Clear role
          </Button>
        </div>
      </CardContent>
    </Card>
  );
}
