// The text of the toast shown when the service refuses an action for lack of permission.

export const PERMISSION_TOAST_TITLE = 'Insufficient permissions';
const FALLBACK = "You don't have permission to perform this action.";

/** The service's refusal of an owner who must set up two-factor sign-in first. */
export function needsTwoFactorSetup(refusal: { errors?: unknown } | null | undefined): boolean {
  const errors = refusal?.errors;
  return !!errors && typeof errors === 'object' && 'two_factor_setup_required' in errors;
}

export const TWO_FACTOR_SETUP_PATH = '/profile?two_factor=required';

export function permissionRefusalText(refusal: { errors?: unknown } | null | undefined): string {
  const errors = refusal?.errors;
  const required = errors && typeof errors === 'object' ? (errors as Record<string, unknown>).required_permissions : undefined;
  if (required === undefined || required === null || required === '') return FALLBACK;
  const keys = Array.isArray(required) ? required.map(String).join(', ') : String(required);
  return keys ? `Missing permission: ${keys}` : FALLBACK;
}
