import { avatarColour, initials, type Employee } from './employeeRules';

// Dark text on a light tint: readable in both themes.
const TINTS: Record<ReturnType<typeof avatarColour>, string> = {
  blue: 'bg-blue-100 text-blue-900',
  green: 'bg-green-100 text-green-900',
  yellow: 'bg-yellow-100 text-yellow-900',
  red: 'bg-red-100 text-red-900',
  purple: 'bg-purple-100 text-purple-900',
  pink: 'bg-pink-100 text-pink-900',
  indigo: 'bg-indigo-100 text-indigo-900',
  teal: 'bg-teal-100 text-teal-900',
};

export function EmployeeAvatar({
  employee,
  forList = false,
  large = false,
}: {
  employee: Employee;
  forList?: boolean;
  large?: boolean;
}) {
  return (
    <span
      aria-hidden="true"
      className={`inline-flex shrink-0 items-center justify-center rounded-full font-semibold ${TINTS[avatarColour(employee)]} ${
        large ? 'h-16 w-16 text-xl' : 'h-9 w-9 text-sm'
      }`}
    >
      {initials(employee, forList)}
    </span>
  );
}
