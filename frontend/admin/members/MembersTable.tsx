import { Trash2 } from 'lucide-react';
import { Button, TableHead } from '@/core/ui';
import { Select } from '@/core/ui/Select';
import { isOwner, memberName, portfolioRole, shownGlobalRole, type PortfolioMember, type Role } from './memberRules';

/** The members with their role chooser (a badge for owners) and removal. */
export function MembersTable({
  members,
  loading,
  roles,
  canManage,
  onChangeRole,
  onRemove,
}: {
  members: PortfolioMember[];
  loading: boolean;
  roles: Role[];
  canManage: boolean;
  onChangeRole: (member: PortfolioMember, roleId: string) => void;
  onRemove: (member: PortfolioMember) => void;
}) {
  return (
    <table className="w-full text-sm">
      <TableHead columns={['Name', 'Email', 'Global Role', 'Portfolio Role', 'Actions']} cellClassName="px-3 py-2" />
      <tbody>
        {loading ? (
          <tr>
            <td colSpan={5} className="px-3 py-6 text-center text-muted-foreground">
              Loading users…
            </td>
          </tr>
        ) : members.length === 0 ? (
          <tr>
            <td colSpan={5} className="px-3 py-6 text-center text-muted-foreground">
              No users found.
            </td>
          </tr>
        ) : (
          members.map((member) => {
            const owner = isOwner(member);
            const name = memberName(member);
            return (
              <tr key={member.id} className="border-b border-border last:border-0">
                <td className="px-3 py-2 font-medium">{name}</td>
                <td className="px-3 py-2">{member.email || '—'}</td>
                <td className="px-3 py-2">{shownGlobalRole(member)}</td>
                <td className="px-3 py-2">
                  {owner ? (
                    <span className="rounded-full bg-primary/15 px-2 py-0.5 text-xs font-medium text-primary">Owner</span>
                  ) : (
                    <Select
                      aria-label={`Role of ${member.email ?? name}`}
                      className="h-8 w-40"
                      value={String(member.role_id ?? '')}
                      disabled={!canManage}
                      onChange={(event) => onChangeRole(member, event.target.value)}
                    >
                      {member.role_id === null || member.role_id === undefined ? (
                        <option value="">{portfolioRole(member) || 'viewer'}</option>
                      ) : null}
                      {roles.map((role) => (
                        <option key={role.id} value={String(role.id)}>
                          {role.name}
                        </option>
                      ))}
                    </Select>
                  )}
                </td>
                <td className="px-3 py-2">
                  <Button
                    size="icon"
                    variant="ghost"
                    aria-label={owner ? 'Owner cannot be removed' : `Remove user ${member.email ?? name}`}
                    title={owner ? 'Owner cannot be removed' : 'Remove user'}
                    disabled={owner || !canManage}
                    onClick={() => onRemove(member)}
                  >
                    <Trash2 className="h-4 w-4" aria-hidden="true" />
                  </Button>
                </td>
              </tr>
            );
          })
        )}
      </tbody>
    </table>
  );
}
